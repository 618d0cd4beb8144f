/*
 * Lets handlers that know only std::exception read the stored message.
 */
#include "platform/TextException.h"

const char* CTextException::what() const noexcept
{
    return m_text;
}
