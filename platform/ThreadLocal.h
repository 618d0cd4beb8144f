#pragma once

// One T per thread, made by the thread's first Get and destroyed as the
// thread ends, through a thread key. A thread_local object with a
// destructor would instead register a thread-exit destructor in the
// library, and the loader keeps a library with such destructors pending
// mapped when a host unloads it: a plug-in unloaded without being closed
// then stayed loaded, its GUI and timer threads running.
//
// Define each at namespace scope: made as the library loads, it is
// destroyed after the function-local statics made later (the GUI thread
// among them, which is joined first and so destroys its own T). Objects of
// threads that outlive the library are left to them.

#include <pthread.h>

template <class T>
class CThreadLocal {
public:
    CThreadLocal() { m_made = pthread_key_create(&m_key, &Destroy) == 0; }
    ~CThreadLocal()
    {
        if (!m_made)
            return;
        // The unloading thread's own goes now; the key's destructor must
        // not run after the library's code is gone.
        Destroy(pthread_getspecific(m_key));
        pthread_setspecific(m_key, nullptr);
        pthread_key_delete(m_key);
    }
    CThreadLocal(const CThreadLocal&) = delete;
    CThreadLocal& operator=(const CThreadLocal&) = delete;

    T& Get()
    {
        if (!m_made) {
            // Without a key (the process has used up its keys): one object
            // for the thread, never freed.
            thread_local T* fallback = nullptr;
            if (!fallback)
                fallback = new T();
            return *fallback;
        }
        void* value = pthread_getspecific(m_key);
        if (!value) {
            value = new T();
            pthread_setspecific(m_key, value);
        }
        return *static_cast<T*>(value);
    }

private:
    static void Destroy(void* value) { delete static_cast<T*>(value); }

    pthread_key_t m_key{};
    bool m_made = false;
};
