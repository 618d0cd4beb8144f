/*
 * Records the frames arriving on input 0 to an AVI file. Input 4 opens the writer and input 5
 * closes it; in between, each trigger on input 0 adds a frame. The writer handle is the whole
 * recording state: WriteFrame does nothing without it, and output 0 reports whether it exists.
 */
#include "components/vision/InstVideoSave.h"

#include "components/data/floats/FloatPulls.h"
#include "components/media/MediaFilePaths.h"
#include "engine/Folders.h"
#include "model/ComponentFactory.h"

#include <cstdlib>

int CInstVideoSave::FourCcOf(const CString& codec)
{
    // An empty text, one that reads as the number -1 and one shorter than four characters all
    // choose the default codec.
    if (codec.IsEmpty() || std::atoi(codec.GetString()) == -1 || codec.GetLength() < 4)
        return kIyuv;
    // The first character goes into the lowest byte: "MJPG" gives 0x47504A4D. Without the cast to
    // unsigned char, a character above 127 could turn negative and set all the higher bits.
    const auto byte = [&](int i) { return static_cast<int>(static_cast<unsigned char>(codec[i])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

bool CInstVideoSave::IsInputActive(int)
{
    return false;
}

bool CInstVideoSave::R2L_GetBoolean(int, short)
{
    return static_cast<bool>(m_writer);
}

void CInstVideoSave::L2R_TriggerId(int id, short index)
{
    // These are settings, pulled when a recording starts; a change during a recording waits for
    // the next start.
    if (index >= 1 && index <= 3)
        return;
    if (!GetEngine() || !CheckVisionModule())
        return;
    switch (index) {
    case 0: WriteFrame(id); break;
    case 4:
        StartRecording(id);
        Fire(*this, 0, id);
        break;
    case 5:
        // The handle goes before output 0 fires, so a consumer pulling in answer reads false.
        m_writer.Reset();
        Fire(*this, 0, id);
        break;
    default: break;
    }
}

void CInstVideoSave::WriteFrame(int id)
{
    if (!m_writer)
        return;
    const CInputFrame input = GetInputFrame(*this, id, 0);
    if (!input.frame)
        return;
    const QmImage image = ImageOf(*input.frame);
    QmVisionError error{};
    if (!GetVisionApi()->writeFrame(m_writer.Get(), &image, &error))
        ReportVisionError(*this, error);
}

void CInstVideoSave::StartRecording(int id)
{
    // Ends a running recording first, even if the new one then fails for want of a frame or a
    // path.
    m_writer.Reset();
    const CInputFrame input = GetInputFrame(*this, id, 0);
    // A frame is needed up front because its width and height become those of the file.
    if (!input.frame)
        return;
    CString path = PullString(*this, 1, id);
    const int fourCc = FourCcOf(PullString(*this, 2, id));
    int rate = PullInt(*this, 3, id);
    rate = rate <= 0 ? 30 : rate;
    if (path.IsEmpty())
        return;
    path = ResolveMediaPath(*this, path);
    // Only the file name's extension counts, not a dot in a folder's name.
    CString name = GetPathFileName(path);
    // The code below relies on this call taking the extension off name as well as returning it.
    const CString extension = CutFileExtension(name);
    if (!extension.IsEmpty() && extension != ".avi") {
        ReportVisionError(*this, "records AVI files only, not \"" + path + "\"");
        return;
    }
    const CString folder = GetPathFolder(path);
    // Built again from its parts so that ".avi" is there exactly once: "videos/take" and
    // "videos/take.avi" both give "videos/take.avi".
    const CString file = (folder.IsEmpty() ? CString() : folder + "/") + name + ".avi";
    const QmVisionApi& api = *GetVisionApi();
    QmVisionError error{};
    m_writer =
        CVisionHandle(api.openWriter(file.GetString(), fourCc, rate, input.frame->Cols(), input.frame->Rows(), &error),
                      api.releaseWriter);
    if (!m_writer) {
        ReportVisionError(*this, "cannot record \"" + file + "\": " + error.text);
        return;
    }
    // The frame that set the size is also the first one recorded. If writing it fails, the writer
    // stays open and later triggers go on adding frames.
    const QmImage image = ImageOf(*input.frame);
    if (!api.writeFrame(m_writer.Get(), &image, &error))
        ReportVisionError(*this, error);
}

REGISTER_COMPONENT_CLASS(CInstVideoSave, CreateComponentOf<CInstVideoSave>);
