#pragma once

// The application that hosts the engines of the process, when it offers
// them its own operations (the editor application does; a plug-in's host
// offers none, so a plug-in never has one). Set and read on the GUI thread.

class IHostApplication {
public:
    virtual ~IHostApplication() = default;
    // Asks the application to end, as its own quit command does.
    virtual void Quit() = 0;
};

// The process's host application, or null; borrowed, the application
// clears it before it goes.
IHostApplication* GetHostApplication();
void SetHostApplication(IHostApplication* application);
