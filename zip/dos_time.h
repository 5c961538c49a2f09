#pragma once
// MS-DOS date and time words (local time, 2-second steps) from and to Unix time.
#include <cstdint>

namespace vp::zip {

// Odd seconds round up, as the DOS format cannot hold them.
void UnixToDos(int64_t t, uint16_t& dos_date, uint16_t& dos_time);
int64_t DosToUnix(uint16_t dos_date, uint16_t dos_time);

}  // namespace vp::zip
