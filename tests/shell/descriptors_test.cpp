// korvid's budget of file descriptors: the raised limit, the one its shells get
// back, and when a shell is refused to keep the reserve free.
#include "shell/descriptors.h"
#include "shell/launch_plan.h"
#include "shell/shell_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace korvid;

TEST(Descriptors, AShellIsRefusedWhenItWouldEatIntoTheReserve) {
    const struct {
        std::uint64_t limit;
        std::size_t open;
        bool refused;
    } cases[] = {
        {128, 20, false},        // 20 + 3 + 64 = 87
        {128, 61, false},        // exactly the reserve left afterwards
        {128, 62, true},         // one short
        {128, 200, true},        // over the limit already
        {64, 0, true},           // a limit below the reserve starts nothing
        {1048576, 5000, false},  // a raised limit: thousands of panes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " / " + std::to_string(c.open));
        const std::optional<std::string> refusal = descriptor_refusal(c.limit, c.open);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(*refusal, "too few file descriptors are left: korvid keeps 64 of its " +
                                    std::to_string(c.limit) + " free (ulimit -n)");
        }
    }
}

TEST(Descriptors, CountsWhatThisProcessHasOpen) {
    const std::optional<std::size_t> before = count_open_descriptors();
    ASSERT_TRUE(before);
    const int extra[3] = {::open("/dev/null", O_RDONLY | O_CLOEXEC),
                          ::open("/dev/null", O_RDONLY | O_CLOEXEC),
                          ::open("/dev/null", O_RDONLY | O_CLOEXEC)};
    EXPECT_EQ(count_open_descriptors(), *before + 3);
    for (int fd : extra) ::close(fd);
    EXPECT_EQ(count_open_descriptors(), before);
}

// The table bounds every descriptor's number, so a table far below the limit spares
// listing them all; close to the limit they are counted, and the reserve still holds.
TEST(Descriptors, TheTableBoundsTheDescriptorsAndTheCountDecidesNearTheLimit) {
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_cur < 1200) GTEST_SKIP() << "soft limit of open files below 1200";
    const int low = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int high = ::fcntl(low, F_DUPFD_CLOEXEC, 1100);
    ASSERT_GE(high, 1100);
    const std::optional<std::size_t> table = descriptor_table_size();
    ASSERT_TRUE(table);
    EXPECT_GT(*table, std::size_t(high));
    const std::optional<std::size_t> open = count_open_descriptors();
    ASSERT_TRUE(open);
    EXPECT_GE(*table, *open);

    // The table is far larger than what is open: only the count can tell.
    const rlim_t exact = *open + kDescriptorsPerShellStart + kDescriptorReserve;
    struct rlimit lowered = saved;
    for (const auto& [soft, refused] : {std::pair{exact, false}, std::pair{exact - 1, true}}) {
        SCOPED_TRACE(soft);
        lowered.rlim_cur = soft;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        EXPECT_EQ(current_descriptor_refusal().has_value(), refused);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ::close(high);
    ::close(low);
}

// The soft limit goes up to the hard one for korvid; its shells start with the soft
// limit korvid was started with (programs that use select() break above 1024).
TEST(Descriptors, RaisedLimitForKorvidAndTheStartedOneForItsShells) {
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max < 700) GTEST_SKIP() << "hard limit of open files below 700";
    struct rlimit lowered = saved;
    lowered.rlim_cur = 600;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    raise_open_files_limit();
    struct rlimit now {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, saved.rlim_max);
    EXPECT_EQ(now.rlim_max, saved.rlim_max);
    EXPECT_EQ(shell_open_files_limit(), 600u);
    ShellLaunch plan;
    plan.program = "/bin/sh";
    EXPECT_EQ(to_command(plan).open_files_limit, 600u);

    // Already at the hard limit: nothing changes, and what the shells get stays.
    raise_open_files_limit();
    EXPECT_EQ(shell_open_files_limit(), 600u);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
}
