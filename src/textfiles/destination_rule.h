// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The destination proposed for a source, counted in characters: the source path without its
// last 4 characters, then "_New.", then the last 3 characters of the path field's text. So
// a.txt gives a_New.txt. Both pieces are taken from the file's name alone, never from the
// folders before its last '/', so that the destination always lies in the source's folder: a
// name shorter than 4 characters contributes nothing to the first piece (doc/ab gives
// doc/_New.ab).
#include <string>
#include <string_view>

namespace quendo {

std::u32string destinationFor(std::u32string_view sourcePath, std::u32string_view pathField);

// The part of path after its last '/', and the part up to and with it.
std::u32string_view fileNameOf(std::u32string_view path);
std::u32string_view folderPartOf(std::u32string_view path);

} // namespace quendo
