// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// UTF-8 sixteen bytes at a time, while they hold ASCII and two-byte characters only, as text in
// Latin, Greek or Cyrillic letters does.
#include "textfiles/utf8.h"

#ifdef __SSE2__
#include <emmintrin.h>

namespace quendo {

// The lead bytes of two-byte characters, C2..DF, are the ones that utf8Lead gives length 2.
static_assert(utf8Lead(0xC1).length != 2 && utf8Lead(0xC2).length == 2 && utf8Lead(0xDF).length == 2
    && utf8Lead(0xE0).length != 2);

// One bit a byte of a block: its lead bytes of two-byte characters and its continuation bytes.
struct TwoByteMasks
{
    unsigned lead;
    unsigned continuation;
};

// Whether the sixteen bytes v hold ASCII and whole two-byte characters only: each continuation
// byte follows a lead byte, the first one the lead byte that ended the block before when
// carried is 1, and each lead byte is followed by one; the last byte may be a lead byte, whose
// character the next block ends.
inline bool onlyAsciiAndTwoByte(__m128i v, unsigned carried, TwoByteMasks &masks)
{
    // Signed bytes: ASCII is 0..127, continuation bytes -128..-65, C2..DF -62..-33.
    masks.lead = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC1))),
            _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xE0))))));
    masks.continuation = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)))));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
    return (high & ~(masks.lead | masks.continuation)) == 0
        && masks.continuation == (((masks.lead << 1) | carried) & 0xFFFF);
}

} // namespace quendo
#endif
