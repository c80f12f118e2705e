// address_text in the three notations of the equipment.
#include <gtest/gtest.h>

#include "frame/checker_state.h"
#include "frame/address_text.h"

namespace {

struct AddressCase {
  bool hex;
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
};

TEST(frame, AddressTextFollowsTheEquipmentNotation) {
  for (const AddressCase& c : kCases) {
    frame::CheckerState state;
    state.current_equipment.hex_addresses = c.hex;
    state.current_equipment.zero_pad = c.zero_pad;
    EXPECT_EQ(frame::address_text(state, c.address), c.text)
        << "hex " << c.hex << " zero_pad " << c.zero_pad << " address " << c.address;
  }
}

}  // namespace
