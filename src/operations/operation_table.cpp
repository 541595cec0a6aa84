// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/operation_table.h"

namespace quendo {

std::optional<Operation> operationFromCliName(std::string_view name)
{
    for (const OperationRow &row : kOperations)
        if (!row.cliName.empty() && row.cliName == name)
            return row.operation;
    return std::nullopt;
}

} // namespace quendo
