// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The work state that the window's procedures share. Texts that come from or go to files are
// code-page bytes; paths and status texts are Unicode.
#include <QString>
#include <cstdint>
#include <string>

namespace quendo {

struct WorkState
{
    std::string text_buffer; // the loaded source; then the output of the two whole-text filters
    QString stop_request; // a text, not a flag: "True" once Stop was chosen, else empty
    QString source_path; // the chosen source
    std::int32_t step_count = 0;
    std::string current_char; // the byte the terminator filter read last
    std::int32_t terminator_count = 0;
    std::int32_t line_count = 0; // lines of the loaded source
    QString operation; // the name of the operation chosen in the menus
    std::string work_line; // the last line handled; after the fixed-length filter, all its output
};

} // namespace quendo
