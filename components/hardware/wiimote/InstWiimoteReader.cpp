/*
 * Looks up the remote that the number input names and holds it for derived components. A number
 * trigger hands over to their Refresh; a link change only renews the selection and fires output 0.
 */
#include "components/hardware/wiimote/InstWiimoteReader.h"

#include "components/data/memory/MemPins.h"

CInstWiimoteReader::CInstWiimoteReader(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y,
                                       int lastOutput)
    : CInst(typeId, engine, parent, x, y), m_lastOutput(lastOutput)
{
    QueueForInit();
}

void CInstWiimoteReader::Initialise()
{
    for (int output = outSelected; output <= m_lastOutput; ++output)
        Fire(*this, output, NewTriggerId());
}

void CInstWiimoteReader::OnInputLinksChanged(short /*index*/)
{
    const int id = NewTriggerId();
    SelectRemote(id);
    Fire(*this, outSelected, id);
}

void CInstWiimoteReader::L2R_TriggerId(int id, short index)
{
    if (index == inNumber)
        Refresh(id);
}

CWiimote* CInstWiimoteReader::SelectRemote(int id)
{
    // A number out of range stores null, which clears the earlier selection.
    m_remote = FindWiimote(PullInt(*this, inNumber, id));
    return m_remote;
}
