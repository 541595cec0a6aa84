# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Warnings for every build of the sources; QUENDO_WERROR (on in `make test`) makes them errors.
add_compile_options(-Wall -Wextra)
option(QUENDO_WERROR "Treat compiler warnings as errors" OFF)
if(QUENDO_WERROR)
    add_compile_options(-Werror)
endif()
