// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/destination_rule.h"

namespace quendo {

std::u32string_view fileNameOf(std::u32string_view path)
{
    // With no '/' the whole path is the name. A path ending in '/' gives an empty name, since
    // substr may start at the very end.
    const std::size_t slash = path.rfind(U'/');
    return slash == std::u32string_view::npos ? path : path.substr(slash + 1);
}

std::u32string_view folderPartOf(std::u32string_view path)
{
    return path.substr(0, path.size() - fileNameOf(path).size());
}

std::u32string destinationFor(std::u32string_view sourcePath, std::u32string_view pathField)
{
    const std::u32string_view name = fileNameOf(sourcePath);
    const std::u32string_view field = fileNameOf(pathField);
    std::u32string result(folderPartOf(sourcePath));
    // The sizes are unsigned, so a shorter name must not reach the subtraction: it would wrap
    // round and keep the whole name.
    result += name.substr(0, name.size() > 4 ? name.size() - 4 : 0);
    result += U"_New.";
    result += field.substr(field.size() > 3 ? field.size() - 3 : 0);
    return result;
}

} // namespace quendo
