// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/operation_table.h"

#include <algorithm>

namespace quendo {

std::optional<Operation> operationFromCliName(std::string_view name)
{
    // An empty name must match nothing: without the emptiness test it would select the Split row.
    for (const OperationRow &row : kOperations)
        if (!row.cliName.empty() && row.cliName == name)
            return row.operation;
    return std::nullopt;
}

std::vector<const OperationRow *> cliOperations()
{
    // These point into kOperations itself, whose static storage outlives any caller.
    std::vector<const OperationRow *> rows;
    for (const OperationRow &row : kOperations)
        if (!row.cliName.empty())
            rows.push_back(&row);
    // The rows arrive with places 2, 3, 1, 4, 5, so sorting moves unix to the front.
    std::sort(rows.begin(), rows.end(),
        [](const OperationRow *a, const OperationRow *b) { return a->cliPlace < b->cliPlace; });
    return rows;
}

} // namespace quendo
