/*
 * Checks that C functions are bound at run time into a struct whose members come from a macro
 * list. loadLibrary either binds the whole list or returns an error naming what failed; loadOnce
 * answers a repeated call for the same struct with its first result.
 */
#include "support/shared_library.h"

#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Declared so a list can name it; no library defines it.
extern "C" int vorn_test_absent_function();

namespace ferno {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Each entry is a member name and the C function behind it, so lib->length calls strlen.
#define TEST_LIBC_FUNCTIONS(F) \
  F(length, strlen)            \
  F(compare, strcmp)
struct Libc {
  VORN_LIBRARY_FUNCTIONS(TEST_LIBC_FUNCTIONS)
};

// The first entry can be bound; the second alone must fail the load.
#define TEST_LACKING_FUNCTIONS(F) \
  F(length, strlen)               \
  F(absent, vorn_test_absent_function)
struct Lacking {
  VORN_LIBRARY_FUNCTIONS(TEST_LACKING_FUNCTIONS)
};

TEST(SharedLibrary, BindsEveryFunctionOfTheList) {
  auto lib = loadLibrary<Libc>("libc.so.6", "libc");
  ASSERT_TRUE(lib) << lib.error().text();
  EXPECT_EQ(lib->length("four"), 4u);
  EXPECT_LT(lib->compare("a", "b"), 0);
}

TEST(SharedLibrary, FailuresNameTheLibraryOrTheFunction) {
  auto missing = loadLibrary<Libc>("libvorn-absent.so.0", "libabsent");
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error().text(), StartsWith("load libabsent: "));
  EXPECT_THAT(missing.error().text(), HasSubstr("libvorn-absent.so.0"));

  auto lacking = loadLibrary<Lacking>("libc.so.6", "libc");
  ASSERT_FALSE(lacking);
  EXPECT_EQ(lacking.error().text(), "load libc: libc.so.6 has no vorn_test_absent_function");
}

TEST(SharedLibrary, LoadOnceKeepsTheFirstResult) {
  auto first = loadOnce<Libc>("libc.so.6", "libc");
  ASSERT_TRUE(first);
  // This library does not exist, so success means the earlier result was used.
  auto again = loadOnce<Libc>("libvorn-absent.so.0", "libabsent");
  ASSERT_TRUE(again);
  EXPECT_EQ(*first, *again);
}

}  // namespace
}  // namespace ferno
