// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A text that the user typed (a prompt's answer, an option's value) as the bytes that the
// operations compare with the source's, for both programs.
#include "textfiles/encoding.h"

#include <optional>
#include <string>
#include <string_view>

namespace quendo {

struct TypedBytes
{
    std::string bytes;
    // The first character that the code page cannot hold, if any; bytes is then incomplete.
    std::optional<char32_t> unencodable;
};

// In UTF-8 the text as typed (utf8); in the code page its characters (the same text), each as
// its byte there.
TypedBytes typedBytes(Encoding encoding, std::string_view utf8, std::u32string_view characters);

namespace messages {

// What both programs say of a typed terminator or line length that they refuse.
inline constexpr std::string_view kTerminatorRefused = "Inserire al max un carattere!";
inline constexpr std::string_view kLengthRefused = "Numero di caratteri non valido!";

} // namespace messages

} // namespace quendo
