/*
 * Passes the player's reads and seeks to a QFile and fails them when the cancel flag is set.
 */
#include "PlainFileInput.h"

namespace arkelo {

bool PlainFileInput::Open()
{
    // isSequential comes last because it is asked of the opened file.
    return !m_cancelled && m_file.open(QIODevice::ReadOnly) && !m_file.isSequential();
}

int32_t PlainFileInput::Read(uint8_t *buffer, int32_t size)
{
    return m_cancelled ? -1 : static_cast<int32_t>(m_file.read(reinterpret_cast<char *>(buffer), size));
}

bool PlainFileInput::Seek(int64_t position)
{
    return !m_cancelled && m_file.seek(position);
}

int64_t PlainFileInput::Size()
{
    return m_file.size();
}

void PlainFileInput::Cancel()
{
    m_cancelled = true;
}

void PlainFileInput::Close()
{
    m_file.close();
}

} // namespace arkelo
