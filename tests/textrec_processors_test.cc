// Threads spread over processors of their own, and given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "textrec/platform.h"
#include "textrec/text_input.h"

using namespace textrec;

namespace {

// Where each of `count` threads may run after it has taken a processor.
std::vector<std::vector<int>> places_taken(int count) {
  std::vector<std::vector<int>> places(static_cast<size_t>(count));
  std::vector<std::thread> threads;
  for (auto& place : places)
    threads.emplace_back([&place] {
      take_own_processor();
      place = platform::allowed_processors();
    });
  for (std::thread& t : threads) t.join();
  return places;
}

TEST(Processors, EachThreadHasOneOfItsOwnUntilGathered) {
  const std::vector<int> before = platform::allowed_processors();
  if (before.size() < 3 || platform::current_processor() < 0)
    GTEST_SKIP() << "needs three processors and a system that holds threads to them";
  spread_threads(3);
  const std::vector<int> held = platform::allowed_processors();
  ASSERT_EQ(held.size(), 1u);
  std::set<int> used(held.begin(), held.end());
  for (const std::vector<int>& place : places_taken(2)) {
    ASSERT_EQ(place.size(), 1u);
    EXPECT_TRUE(used.insert(place[0]).second) << "processor " << place[0] << " given twice";
    EXPECT_NE(std::find(before.begin(), before.end(), place[0]), before.end());
  }
  // A thread past the count runs where the process could, not only where
  // the starting thread is held.
  EXPECT_EQ(places_taken(1)[0], before);
  gather_threads();
  EXPECT_EQ(platform::allowed_processors(), before);
  EXPECT_EQ(places_taken(1)[0], before);  // nothing is held any more
}

TEST(Processors, NothingIsHeldWithoutEnoughProcessors) {
  const std::vector<int> before = platform::allowed_processors();
  spread_threads(static_cast<int>(before.size()) + 1);
  EXPECT_EQ(platform::allowed_processors(), before);
  EXPECT_EQ(places_taken(2), std::vector<std::vector<int>>(2, before));
  gather_threads();
  EXPECT_EQ(platform::allowed_processors(), before);
}

}  // namespace
