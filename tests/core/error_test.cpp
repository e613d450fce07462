/*
 * Checks how errors turn into text and how Result and Status tell success from failure. Each
 * context() call puts a new message outside the earlier ones; format() gives the outermost alone,
 * and format_chain() joins them from the outside in.
 */
#include "core/error.h"

#include <cerrno>
#include <gtest/gtest.h>

using korvid::Error;
using korvid::Result;

TEST(Error, FormatsMessageAndChainOfCauses) {
    Error e = Error("permission denied").context("open /x/korvid-native.json").context("could not save");
    EXPECT_EQ(e.format(), "could not save");
    EXPECT_EQ(e.format_chain(), "could not save: open /x/korvid-native.json: permission denied");
    EXPECT_EQ(Error("alone").format_chain(), "alone");
}

TEST(Error, ErrnoErrorNamesTheAttempt) {
    EXPECT_EQ(korvid::errno_error("open /nope", ENOENT).format_chain(), "open /nope: No such file or directory");
}

TEST(Result, HoldsValueOrError) {
    Result<int> good = 4;
    Result<int> bad = Error("nope");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 4);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().format(), "nope");
    // A default-constructed Status is a success.
    korvid::Status fine;
    korvid::Status failed = Error("x");
    EXPECT_TRUE(fine.ok());
    EXPECT_FALSE(failed.ok());
}
