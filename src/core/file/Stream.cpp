#include "Stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace arkelo {

void Stream::readBuffer(void *buffer, int64_t count)
{
    if (count > 0 && read(buffer, count) != count)
        throw EReadError();
}

void Stream::writeBuffer(const void *buffer, int64_t count)
{
    if (count > 0 && write(buffer, count) != count)
        throw EWriteError();
}

const uint8_t *Stream::readableSpan(int64_t)
{
    return nullptr;
}

uint8_t *Stream::writableSpan(int64_t)
{
    return nullptr;
}

void Stream::startWriteback(int64_t, int64_t)
{
}

int64_t MemoryStream::read(void *buffer, int64_t count)
{
    const int64_t available = std::clamp<int64_t>(size() - m_position, 0, std::max<int64_t>(count, 0));
    if (available > 0)
        std::memcpy(buffer, m_bytes.data() + m_position, static_cast<size_t>(available));
    m_position += available;
    return available;
}

int64_t MemoryStream::write(const void *buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    if (m_position + count > size())
        m_bytes.resize(static_cast<size_t>(m_position + count));
    std::memcpy(m_bytes.data() + m_position, buffer, static_cast<size_t>(count));
    m_position += count;
    return count;
}

void MemoryStream::setPosition(int64_t position)
{
    m_position = std::max<int64_t>(position, 0);
}

void MemoryStream::setSize(int64_t size)
{
    m_bytes.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    m_position = std::min(m_position, this->size());
}

const uint8_t *MemoryStream::readableSpan(int64_t count)
{
    if (count <= 0 || m_position > size() - count)
        return nullptr;
    return m_bytes.data() + m_position;
}

uint8_t *MemoryStream::writableSpan(int64_t count)
{
    if (count <= 0)
        return nullptr;
    if (m_position + count > size())
        m_bytes.resize(static_cast<size_t>(m_position + count));
    return m_bytes.data() + m_position;
}

std::vector<uint8_t> MemoryStream::takeBytes()
{
    m_position = 0;
    return std::exchange(m_bytes, {});
}

int64_t SpanStream::read(void *buffer, int64_t count)
{
    const int64_t available = std::clamp<int64_t>(m_size - m_position, 0, std::max<int64_t>(count, 0));
    if (available > 0)
        std::memcpy(buffer, m_data + m_position, static_cast<size_t>(available));
    m_position += available;
    return available;
}

int64_t SpanStream::write(const void *buffer, int64_t count)
{
    if (m_readOnly)
        return 0;
    const int64_t room = std::clamp<int64_t>(m_size - m_position, 0, std::max<int64_t>(count, 0));
    if (room > 0)
        std::memcpy(m_data + m_position, buffer, static_cast<size_t>(room));
    m_position += room;
    return room;
}

void SpanStream::setPosition(int64_t position)
{
    m_position = std::max<int64_t>(position, 0);
}

void SpanStream::setSize(int64_t size)
{
    // The span is fixed; only shrinking the visible part is possible.
    m_size = std::clamp<int64_t>(size, 0, m_size);
    m_position = std::min(m_position, m_size);
}

const uint8_t *SpanStream::readableSpan(int64_t count)
{
    if (count <= 0 || m_position > m_size - count)
        return nullptr;
    return m_data + m_position;
}

uint8_t *SpanStream::writableSpan(int64_t count)
{
    if (m_readOnly || count <= 0 || m_position > m_size - count)
        return nullptr;
    return m_data + m_position;
}

} // namespace arkelo
