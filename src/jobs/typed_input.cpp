// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/typed_input.h"

#include "textfiles/codepage.h"

#include <utility>

namespace quendo {

// Chooses the form to return by encoding: UTF-8 copies utf8 and never reports an unencodable
// character, while the code page ignores utf8 and encodes characters.
TypedBytes typedBytes(Encoding encoding, std::string_view utf8, std::u32string_view characters)
{
    if (readsAsUtf8(encoding))
        return { std::string(utf8), std::nullopt };
    Cp1252Encoding encoded = encodeCp1252(characters);
    return { std::move(encoded.bytes), encoded.unencodable };
}

} // namespace quendo
