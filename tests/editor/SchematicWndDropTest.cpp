// Drops from other programs onto the schematic window, headless: the drop
// target's drag-over cache, files handed to a component that takes them,
// and, while editing, module files, text files, text and pictures inserted
// as steps to undo; bad drops insert nothing, say so, and leave what the
// schematic held as it was.

#include "EditorFixture.h"

#include "../support/ScopedXdgFolders.h"

#include "components/gui/InstBitmapFile.h"
#include "components/gui/InstMultiLineEdit.h"
#include "editor/SchematicDropTarget.h"
#include "editor/library/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "engine/Folders.h"
#include "model/BitmapTable.h"
#include "model/ComponentFactory.h"
#include "model/ModuleRef.h"
#include "model/ViewMouseEvent.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"

#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qmtest {
namespace {

// A component that hears file drags (kinds 11 to 13) and takes them while
// wanted is set.
constexpr short kFileTakerType = 956;
constexpr short kFrontPanelPort = 1191;

// What it hears goes into static members, so a test can read the record without holding a pointer
// to the component it placed.
class CFileTaker : public CInst {
public:
    CFileTaker(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInst(typeId, engine, parent, x, y)
    {}
    // Works as a recorder: events of other kinds pass by untouched, while a file drag is appended
    // to kinds and replaces files. The range check relies on the three file kinds being
    // consecutive numbers, 11 to 13. The answer goes back through m_handled, and it is set for the
    // leave and the drop as well as for the drag-over.
    void OnItemClick(CViewMouseEvent& event) override
    {
        if (event.m_kind < CViewMouseEvent::filesDraggedOver || event.m_kind > CViewMouseEvent::filesDropped)
            return;
        kinds.push_back(event.m_kind);
        files = event.m_droppedFiles;
        event.m_handled = wanted;
    }
    // Shared by all instances and kept from one test to the next, so the fixture's constructor
    // sets wanted back to true and empties kinds. The list of files is not emptied there; it holds
    // those of the latest file event.
    static inline bool wanted = true;
    static inline std::vector<int> kinds;
    static inline std::vector<CString> files;
};

// Has to run before a component of kFileTakerType is created, since the symbol and the creator are
// registered here. The symbol is 6 by 6 grid units, which at 8 pixels a unit makes a target 48
// pixels wide.
void EnsureFileTakerType()
{
    // A static local is initialised once per process, so the type is registered a single time
    // although each test of the fixture calls this.
    static const bool built = [] {
        CreatePrimitiveSymbol(kFileTakerType).SetGeometry(0.0f, 0.0f, 6.0f, 6.0f);
        RegisterComponentCreator(kFileTakerType, [](short t, IModelEngine* e, CInstCustom* p, int x, int y) {
            return std::unique_ptr<CInst>(std::make_unique<CFileTaker>(t, e, p, x, y));
        });
        return true;
    }();
    (void)built;
}

// A PNG of the size drawn by cairo, half red.
std::string WritePng(const std::string& path, int width, int height)
{
    // A new ARGB surface starts fully transparent, so the half that is not painted red stays
    // transparent in the file.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, width / 2.0, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return path;
}

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the bytes as they are, which the picture data needs. A file that cannot be
    // opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a drop reads it. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

class SchematicWndDropTest : public EditorTest {
protected:
    // The order matters: the module files are built in the root schematic, saved and removed from
    // it again, then the toolbox gets the folder, and existing is added last. Each test therefore
    // starts with exactly one component, at index 0.
    SchematicWndDropTest()
    {
        EnsureFileTakerType();
        CFileTaker::wanted = true;
        CFileTaker::kinds.clear();
        // The "Bitmap" system module: a module with a front panel (port 1191)
        // holding a bitmap file component.
        std::filesystem::create_directories(systemFolder);
        CInstCustom* bitmapModule = AddModule(0, 0);
        bitmapModule->GetContents().AddComponent(bitmapModule->CreateComponent(kFrontPanelPort, &synth, 20, 2));
        bitmapModule->GetContents().AddComponent(bitmapModule->CreateComponent(CInstBitmapFile::kTypeId, &synth, 2, 2));
        CModule("Bitmap", bitmapModule).SaveToFile(Utf8ToCp1252(systemFolder + "/Bitmap.hom"));
        // And a module file to drop.
        CModule("Dropped", AddModule(0, 0)).SaveToFile(Utf8ToCp1252(folders.Path("dropped.hom")));
        // Removing shifts the rest down, so taking index 0 until the count is zero clears
        // everything that was needed for saving.
        while (root->GetContents().GetComponentCount() > 0)
            root->GetContents().RemoveComponent(root->GetContents().GetComponent(0));
        toolbox.AddModuleFolder(Utf8ToCp1252(systemFolder));
        window.SetToolbox(&toolbox);
        // What was in the schematic before each drop.
        existing = AddModule(200, 100);
    }
    ~SchematicWndDropTest() override
    {
        // The window belongs to the base class and outlives the toolbox member, so it has to let
        // go of the pointer before the toolbox is destroyed.
        window.SetToolbox(nullptr);
        std::filesystem::remove_all(systemFolder);
    }

    // Includes existing, so a count of 1 means that nothing was inserted.
    int Count() const { return root->GetContents().GetComponentCount(); }
    // New components go to the end of the list, so this is the latest insertion. The schematic
    // must not be empty, or the index would be -1.
    CInst* Last() const { return root->GetContents().GetComponent(Count() - 1); }

    // A whole drag onto a client point: enter, then the drop.
    bool Drop(COleDataObject& data, CPoint point)
    {
        // The answer to the enter is dropped here; a test that needs it calls the target itself.
        // The drop's own result tells whether something took the data.
        target.OnDragEnter(window.GetSafeHwnd(), &data, 0, point);
        return target.OnDrop(window.GetSafeHwnd(), &data, DROPEFFECT_COPY, point);
    }
    // The default point lies outside a taker placed at 10, 10, which starts at pixel 80, and far
    // from existing at grid 200, 100. Such a drop lands on the background.
    bool DropFiles(const std::vector<std::string>& paths, CPoint point = CPoint(40, 40))
    {
        COleDataObject data;
        std::vector<CString> files;
        for (const std::string& path : paths)
            files.push_back(Utf8ToCp1252(path));
        data.SetFiles(files);
        return Drop(data, point);
    }

    CInst* AddTaker(int x, int y)
    {
        return root->GetContents().AddComponent(root->CreateComponent(kFileTakerType, &synth, x, y));
    }

    ScopedXdgFolders folders;
    // Initialised after folders, which is declared above it. The process id keeps test programs
    // running side by side out of each other's folder. The path is kept in UTF-8 for the file
    // system and converted to code page 1252 where the editor takes it.
    const std::string systemFolder =
        Cp1252ToUtf8(GetModulesFolder()) + "/System/drop-test-" + std::to_string(::getpid());
    CToolbox toolbox;
    CSchematicDropTarget target{&window};
    CInstCustom* existing = nullptr;
    std::vector<std::string> messages;
    // Answers each message box with OK, so no test waits for a user, and keeps the text for
    // checking. It writes to messages and is declared after it, so the handler is gone before the
    // list is destroyed.
    qm::ScopedMessageBoxHandler answer{[this](const qm::MessageBoxRequest& request) {
        messages.push_back(request.text);
        return IDOK;
    }};
};

TEST_F(SchematicWndDropTest, TheDragOverAnswerIsAskedOncePerKeyStateAndPoint)
{
    AddTaker(10, 10); // grid units: pixels 80 to 128 at zoom 8
    COleDataObject data;
    data.SetFiles({"/tmp/a.wav"});
    const HWND hwnd = window.GetSafeHwnd();
    const CPoint on(90, 90);
    EXPECT_EQ(target.OnDragEnter(hwnd, &data, 0, on), DROPEFFECT_COPY);
    // The pointer at pixel 90 is at grid 11.25, inside the taker's 10 to 16, so the enter asks it
    // once.
    EXPECT_EQ(CFileTaker::kinds, (std::vector<int>{11}));
    EXPECT_EQ(CFileTaker::files, (std::vector<CString>{"/tmp/a.wav"}));
    // The same point and keys again: the cached answer.
    EXPECT_EQ(target.OnDragOver(hwnd, &data, 0, on), DROPEFFECT_COPY);
    EXPECT_EQ(target.OnDragOver(hwnd, &data, 0, on), DROPEFFECT_COPY);
    // Three calls so far, two questions: the enter's answer is not reused by the first drag-over,
    // but that drag-over's answer serves the second.
    EXPECT_EQ(CFileTaker::kinds.size(), 2u) << "the first drag-over after the enter asks";
    // A modifier alone asks again; so does a new drag-enter at the same point.
    EXPECT_EQ(target.OnDragOver(hwnd, &data, 8, on), DROPEFFECT_COPY);
    EXPECT_EQ(CFileTaker::kinds.size(), 3u);
    target.OnDragLeave(hwnd);
    EXPECT_EQ(CFileTaker::kinds.back(), 12);
    CFileTaker::wanted = false;
    EXPECT_EQ(target.OnDragEnter(hwnd, &data, 8, on), DROPEFFECT_COPY)
        << "editing: files are taken by the window when the component declines";
    // The leave added the fourth entry and this enter the fifth. Keys and point equal those of the
    // last drag-over, so a cached answer would have left the count at four.
    EXPECT_EQ(CFileTaker::kinds.size(), 5u);
}

TEST_F(SchematicWndDropTest, FilesDroppedOnAComponentThatTakesThemGoToItAlone)
{
    AddTaker(10, 10);
    const int before = Count();
    const std::string txt = folders.Path("notes.txt");
    WriteAll(txt, "hello");
    EXPECT_TRUE(DropFiles({txt}, CPoint(90, 90)));
    // The first 11 comes from the enter. OnDrop accounts for the other three: it asks again, hands
    // over the files with 13 and finishes with the leave, 12.
    EXPECT_EQ(CFileTaker::kinds, (std::vector<int>{11, 11, 13, 12}));
    EXPECT_EQ(Count(), before) << "nothing else is inserted";
    EXPECT_FALSE(window.GetUndoStack().CanUndo());
}

TEST_F(SchematicWndDropTest, WithEditingOffOnlyComponentsTakeDrops)
{
    window.SetEditing(false);
    AddTaker(10, 10);
    CFileTaker::wanted = false;
    const std::string txt = folders.Path("notes.txt");
    WriteAll(txt, "hello");
    const int before = Count();
    COleDataObject text;
    text.SetText("some text");
    // Pixel 300 is grid 37.5, clear of both the taker and existing, so the text meets the bare
    // window, which takes nothing while editing is off.
    EXPECT_EQ(target.OnDragEnter(window.GetSafeHwnd(), &text, 0, CPoint(300, 300)), DROPEFFECT_NONE);
    EXPECT_FALSE(target.OnDrop(window.GetSafeHwnd(), &text, DROPEFFECT_COPY, CPoint(300, 300)));
    // Here the pointer is on the taker, but it declines, and without editing the window does not
    // step in as it does in the drag-over test.
    EXPECT_FALSE(DropFiles({txt}, CPoint(90, 90)));
    EXPECT_EQ(Count(), before);
    CFileTaker::wanted = true;
    EXPECT_TRUE(DropFiles({txt}, CPoint(90, 90)));
    // The leave follows the drop with editing off too, so a component can end its drag state
    // there.
    EXPECT_EQ(CFileTaker::kinds.back(), 12);
}

TEST_F(SchematicWndDropTest, ATextFileAndAModuleFileDroppedTogetherAreBothInsertedAsStepsToUndo)
{
    const std::string txt = folders.Path("notes.txt");
    WriteAll(txt, "first line\nsecond line");
    EXPECT_TRUE(DropFiles({txt, folders.Path("dropped.hom"), folders.Path("ignored.wav")}));
    // existing, the text and the module. The .wav has no component to take it and adds nothing.
    ASSERT_EQ(Count(), 3);
    // Files are inserted in the order of the list, so the text, named first, follows existing at
    // index 0.
    auto* edit = dynamic_cast<CInstMultiLineEdit*>(root->GetContents().GetComponent(1));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetState().text, "first line\nsecond line");
    const RectF size = CModuleRef(edit).GetGridRect();
    EXPECT_FLOAT_EQ(size.Width, 70.0f);
    EXPECT_FLOAT_EQ(size.Height, 30.0f);
    EXPECT_TRUE(Last()->IsModule());
    // One step for each file inserted, not one for the whole drop, hence the two undos below.
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 2u);
    EXPECT_TRUE(window.UndoStep());
    EXPECT_TRUE(window.UndoStep());
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(root->GetContents().GetComponent(0), existing);
    // The .wav was not even created, yet skipping it raises no message, unlike the missing .txt
    // among the bad drops.
    EXPECT_TRUE(messages.empty());
}

TEST_F(SchematicWndDropTest, DroppedTextEndsAtItsFirstZeroByte)
{
    COleDataObject data;
    // The length is given because a plain literal would stop at the zero: 4 + 1 + 7 = 12 bytes.
    data.SetText(std::string("kept\0cut off", 12));
    EXPECT_TRUE(Drop(data, CPoint(40, 40)));
    auto* edit = dynamic_cast<CInstMultiLineEdit*>(Last());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetState().text, "kept");

    // An empty text goes on to the picture, and with none inserts nothing.
    COleDataObject empty;
    empty.SetText(std::string("\0tail", 5));
    const int before = Count();
    EXPECT_FALSE(Drop(empty, CPoint(40, 40)));
    EXPECT_EQ(Count(), before);
}

// Pictures become "Bitmap" modules of the picture's size in grid units (8
// pixels a unit), fitted into 64 x 43, plus a border of 6 x 2, rounded up.
TEST_F(SchematicWndDropTest, PicturesBecomeBitmapModulesSizedToThePicture)
{
    struct Case {
        int width, height;
        float gridWidth, gridHeight;
    };
    // The border is added after fitting and before rounding: 21.5 + 6 = 27.5 gives 28, and 0.64 +
    // 2 = 2.64 gives 3. A picture that already fits is not enlarged, so 10 x 5 becomes 16 x 7. The
    // square one needs both limits, as fitting the width alone would leave it 64 high.
    const Case cases[] = {
        {1600, 800, 70, 34},  // 200 x 100 -> 64 x 32
        {400, 800, 28, 45},   // 50 x 100 -> 21.5 x 43
        {80, 40, 16, 7},      // 10 x 5, as it is
        {1024, 1024, 49, 45}, // 128 x 128 -> 64 x 64 -> 43 x 43
        {8000, 80, 70, 3},    // 1000 x 10 -> 64 x 0.64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The size is part of the name, so each case drops a file of its own.
        const std::string png = WritePng(
            folders.Path("p" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png"), c.width, c.height);
        ASSERT_TRUE(DropFiles({png}));
        ASSERT_TRUE(Last()->IsModule());
        RectF rect = CModuleRef(Last()).GetGridRect();
        EXPECT_FLOAT_EQ(rect.Width, c.gridWidth);
        EXPECT_FLOAT_EQ(rect.Height, c.gridHeight);
        auto* bitmap = dynamic_cast<CInstBitmapFile*>(
            static_cast<CInstCustom*>(Last())->FindComponentByType(CInstBitmapFile::kTypeId));
        ASSERT_NE(bitmap, nullptr);
        ASSERT_NE(bitmap->GetEntry(), nullptr);
        // The entry keeps the picture's width in pixels; the fitting changes the module's
        // rectangle, not the picture.
        EXPECT_EQ(bitmap->GetEntry()->GetWidth(), c.width);

        // The same picture handed over as a picture, not a file.
        COleDataObject data;
        data.SetPicture(ReadAll(png));
        ASSERT_TRUE(Drop(data, CPoint(40, 40)));
        rect = CModuleRef(Last()).GetGridRect();
        EXPECT_FLOAT_EQ(rect.Width, c.gridWidth);
        EXPECT_FLOAT_EQ(rect.Height, c.gridHeight);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(SchematicWndDropTest, BadDropsInsertNothingSaySoAndLeaveTheSchematicAsItWas)
{
    WriteAll(folders.Path("fake.png"), "this is text, not a picture");
    WriteAll(folders.Path("empty.png"), "");
    WriteAll(folders.Path("bad.hom"), "not a module file at all");
    WriteAll(folders.Path("huge.txt"), "x");
    // Lengthens the one-byte file to 200 MB without the test building such a string in memory.
    std::filesystem::resize_file(folders.Path("huge.txt"), 200LL * 1024 * 1024);
    std::vector<std::string> many;
    // The same good text file each time, so it is the number of files that gets the drop refused,
    // not their content.
    for (int i = 0; i < 1000; ++i)
        many.push_back(folders.Path("notes.txt"));
    WriteAll(folders.Path("notes.txt"), "text");

    struct Case {
        const char* name;
        std::vector<std::string> files;
        const char* said; // in the message
    };
    const Case cases[] = {
        {"a file that is not what its name says", {folders.Path("fake.png")}, "fake.png"},
        {"an empty picture file", {folders.Path("empty.png")}, "empty.png"},
        {"a module file that is none", {folders.Path("bad.hom")}, "bad.hom"},
        {"a 200 MB text file", {folders.Path("huge.txt")}, "huge.txt"},
        {"a file that is not there", {folders.Path("missing.txt")}, "missing.txt"},
        {"1,000 files at once", many, "1000 files"},
    };
    // The table may not exist yet. Then the baseline is 0, and a table first made during a case
    // has to be empty afterwards.
    const std::size_t bitmaps = synth.GetBitmapTable() ? synth.GetBitmapTable()->GetCount() : 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const RectF before = CModuleRef(existing).GetGridRect();
        EXPECT_FALSE(DropFiles(c.files));
        EXPECT_EQ(Count(), 1);
        EXPECT_EQ(root->GetContents().GetComponent(0), existing);
        EXPECT_EQ(CModuleRef(existing).GetGridRect().X, before.X);
        EXPECT_FALSE(window.GetUndoStack().CanUndo());
        // One message for a whole drop, even for the 1,000 files.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.said), std::string::npos) << messages[0];
        if (synth.GetBitmapTable()) {
            EXPECT_EQ(synth.GetBitmapTable()->GetCount(), bitmaps) << "no picture entry is left behind";
        }
    }
    // A bad picture and a text of 33 MB handed over as data: nothing either.
    messages.clear();
    COleDataObject picture;
    // Begins with a GIF signature, so the data has to fail on what follows it.
    picture.SetPicture("GIF89a but not really");
    EXPECT_FALSE(Drop(picture, CPoint(40, 40)));
    COleDataObject text;
    text.SetText(std::string(33 * 1024 * 1024, 'x'));
    EXPECT_FALSE(Drop(text, CPoint(40, 40)));
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(window.GetUndoStack().CanUndo());
    // One message for the picture and one for the text.
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(SchematicWndDropTest, WithoutABitmapModuleInTheToolboxPicturesAreNotTaken)
{
    // The picture is a valid one; what is lacking is the toolbox and with it the "Bitmap" module
    // that would hold it.
    window.SetToolbox(nullptr);
    const std::string png = WritePng(folders.Path("p.png"), 16, 16);
    EXPECT_FALSE(DropFiles({png}));
    EXPECT_EQ(Count(), 1);
}

} // namespace
} // namespace qmtest
