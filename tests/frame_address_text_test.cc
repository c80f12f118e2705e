// address_text in the three notations of the equipment.
#include <gtest/gtest.h>

#include "frame/checker_state.h"
#include "frame/address_text.h"

namespace {

// hex takes precedence: the row with both flags set expects 256 as "100", with no zero in front. A
// negative address in hex is its 32-bit pattern, so -1 gives "FFFFFFFF".
struct AddressCase {
  bool hex;
  // Pads decimal text to four characters, not four digits. The zeros go in front of the sign, so
  // -5 is "00-5", while -999 already fills the width and 10000 keeps all five digits.
  bool zero_pad;
  int32_t address;
  const char* text;
};

const AddressCase kCases[] = {
    {false, false, 0, "0"},        {false, false, -7, "-7"},
    {false, true, 1, "0001"},      {false, true, 99, "0099"},
    {false, true, -5, "00-5"},     {false, true, -999, "-999"},
    {false, true, 1234, "1234"},   {false, true, 10000, "10000"},
    {true, true, 256, "100"},      {true, false, 266, "10A"},
    {true, false, -1, "FFFFFFFF"}, {true, false, 0, "0"},
    // Where the short writers change their number of digits, and past them.
    {false, false, 9, "9"},        {false, false, 10, "10"},
    {false, false, 99, "99"},      {false, false, 100, "100"},
    {false, false, 999, "999"},    {false, false, 1000, "1000"},
    {false, false, 99999, "99999"}, {false, false, 100000, "100000"},
    {false, true, 0, "0000"},      {false, true, 99999, "99999"},
    {true, false, 15, "F"},        {true, false, 16, "10"},
    {true, false, 4095, "FFF"},    {true, false, 4096, "1000"},
    {true, false, 65535, "FFFF"},  {true, false, 65536, "10000"},
};

TEST(frame, AddressTextFollowsTheEquipmentNotation) {
  for (const AddressCase& c : kCases) {
    // A fresh state for each row keeps one row's flags from reaching the next.
    frame::CheckerState state;
    state.current_equipment.hex_addresses = c.hex;
    state.current_equipment.zero_pad = c.zero_pad;
    EXPECT_EQ(frame::address_text(state, c.address), c.text)
        << "hex " << c.hex << " zero_pad " << c.zero_pad << " address " << c.address;
  }
}

}  // namespace
