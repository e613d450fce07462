// Resource kinds, their series and every text made from a sample.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "resources/resource_kind.h"

using korvid::PopOutKind;
using korvid::ResourceKind;
using korvid::ResourceSample;

// Values are bytes per second; with bits set they are multiplied by 8 before the unit is chosen,
// so 1000 becomes 8000 and reads "8.00 Kb/s".
TEST(ResourceTexts, RatesAndBytes) {
    struct Case {
        std::optional<double> value;
        bool bits;
        const char* text;
    };
    // Scaled figures show two decimals below 10, one below 100 and none above. Unit and decimals
    // are settled before rounding, which is why 999999 reads "1000 KB/s" instead of "1.00 MB/s",
    // and 9.999e6 reads "10.00 MB/s". Tera is the last unit, so larger figures just grow more
    // digits. Plain bytes and bits have no decimals: 0.4 bytes are 3.2 bits, shown as 3.
    const Case rates[] = {
        {std::nullopt, false, "n/a"}, {std::nullopt, true, "n/a"}, {0, false, "0 B/s"},
        {999, false, "999 B/s"},      {1000, false, "1.00 KB/s"},  {12345, false, "12.3 KB/s"},
        {123456, false, "123 KB/s"},  {1000, true, "8.00 Kb/s"},   {1e6, true, "8.00 Mb/s"},
        {999999, false, "1000 KB/s"}, {5e15, false, "5000 TB/s"},  {5e15, true, "40000 Tb/s"},
        {2000, false, "2.00 KB/s"},   {99.5, false, "100 B/s"},    {9.999e6, false, "10.00 MB/s"},
        {1.5, false, "2 B/s"},        {0.4, true, "3 b/s"},
    };
    for (const auto& c : rates) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(korvid::rate_text(c.value, c.bits), c.text);
    }
    struct ByteCase {
        uint64_t bytes;
        const char* text;
    };
    // Steps are powers of 1000, not 1024. The largest 64-bit value, about 1.8e19, divided by 1e12
    // gives 18446744 TB.
    const ByteCase bytes[] = {{0, "0 B"},
                              {512, "512 B"},
                              {7'500'000'000, "7.50 GB"},
                              {16'000'000'000, "16.0 GB"},
                              {999'999, "1000 KB"},
                              {5'000'000'000'000'000, "5000 TB"},
                              {std::numeric_limits<uint64_t>::max(), "18446744 TB"}};
    for (const auto& c : bytes) EXPECT_EQ(korvid::byte_text(c.bytes), c.text);
}

TEST(ResourceTexts, WholePercent) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::optional<float> value;
        const char* text;
    };
    // Halves round away from zero: 0.5 gives 1 and -0.5 gives -1, where rounding to even would
    // give 0 for both. NaN becomes 0, and the infinities are held to the limits of a 32-bit int,
    // since converting them directly would be undefined.
    const Case cases[] = {{23.5f, "24%"},       {0.4f, "0%"},          {0.5f, "1%"},          {-0.5f, "-1%"},
                          {99.49f, "99%"},      {100, "100%"},         {std::nullopt, "n/a"}, {NAN, "0%"},
                          {inf, "2147483647%"}, {-inf, "-2147483648%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(korvid::percent_text(c.value, true), c.text);
    }
}

// The write rate stays unset in both samples, so each disk detail reads "n/a write" even where a
// read rate is present.
TEST(ResourceTexts, PerKind) {
    ResourceSample s;
    s.cpu_percent = 23.5f;
    s.cores = 8;
    s.mem_used = 7'500'000'000;
    s.mem_total = 16'000'000'000;
    s.disk_read = 1'000'000;
    s.net_down = 12'345;
    s.net_up = 999;
    // A total of zero must not lead to a division by zero; the RAM texts then show "0%". The CPU
    // figure is left as it was, so the combined headline reads "24% / 0%".
    ResourceSample empty_mem = s;
    empty_mem.mem_used = 0;
    empty_mem.mem_total = 0;
    empty_mem.disk_read.reset();
    empty_mem.net_down.reset();
    empty_mem.net_up.reset();

    struct Case {
        ResourceKind kind;
        const ResourceSample* sample;
        bool bits;
        const char *value, *headline, *detail;
    };
    // RAM is 7.5 of 16 GB, 46.875%, shown as 47%. For the combined kind the value holds the CPU
    // figure alone while the headline gives both. In bits, 12345 bytes become 98760, "98.8 Kb/s",
    // and 999 become 7992, "7.99 Kb/s".
    const Case cases[] = {
        {ResourceKind::Cpu, &s, false, "24%", "24%", "8 cores"},
        {ResourceKind::Ram, &s, false, "47%", "47%", "7.50 GB of 16.0 GB"},
        {ResourceKind::CpuRam, &s, false, "24%", "24% / 47%", "8 cores, 7.50 GB of 16.0 GB"},
        {ResourceKind::Disk, &s, false, "1.00 MB/s", "1.00 MB/s read", "n/a write"},
        {ResourceKind::Disk, &s, true, "8.00 Mb/s", "8.00 Mb/s read", "n/a write"},
        {ResourceKind::Net, &s, false, "12.3 KB/s", "12.3 KB/s down", "999 B/s up"},
        {ResourceKind::Net, &s, true, "98.8 Kb/s", "98.8 Kb/s down", "7.99 Kb/s up"},
        {ResourceKind::Ram, &empty_mem, false, "0%", "0%", "0 B of 0 B"},
        {ResourceKind::CpuRam, &empty_mem, false, "24%", "24% / 0%", "8 cores, 0 B of 0 B"},
        {ResourceKind::Disk, &empty_mem, false, "n/a", "n/a read", "n/a write"},
        {ResourceKind::Net, &empty_mem, true, "n/a", "n/a down", "n/a up"},
    };
    for (const auto& c : cases) {
        // Several cases share a kind, so the trace adds the unit to tell them apart.
        SCOPED_TRACE(std::string(korvid::title(c.kind)) + (c.bits ? " bits" : ""));
        EXPECT_EQ(korvid::value_text(c.kind, c.sample, c.bits), c.value);
        EXPECT_EQ(korvid::headline_text(c.kind, c.sample, c.bits), c.headline);
        EXPECT_EQ(korvid::detail_text(c.kind, c.sample, c.bits), c.detail);
    }
    // Before the first sample.
    for (auto kind : {ResourceKind::Cpu, ResourceKind::Ram, ResourceKind::CpuRam, ResourceKind::Disk,
                      ResourceKind::Net}) {
        // A null sample is allowed. Value and headline say "n/a", but the detail is empty.
        EXPECT_EQ(korvid::value_text(kind, nullptr, false), "n/a");
        EXPECT_EQ(korvid::headline_text(kind, nullptr, false), "n/a");
        EXPECT_EQ(korvid::detail_text(kind, nullptr, false), "");
    }
}

TEST(ResourceTexts, DiskRowAddsWriteAndCountsAnAbsentWriteAsZero) {
    ResourceSample s;
    s.disk_read = 2000;
    EXPECT_EQ(korvid::value_text(ResourceKind::Disk, &s, false), "2.00 KB/s");
    s.disk_write = 500;
    EXPECT_EQ(korvid::value_text(ResourceKind::Disk, &s, false), "2.50 KB/s");
    // The two absences are treated differently: a missing write adds nothing to the sum, while a
    // missing read makes the whole value "n/a", even though 500 bytes of write are still set.
    s.disk_read.reset();
    EXPECT_EQ(korvid::value_text(ResourceKind::Disk, &s, false), "n/a");
}

TEST(ResourceKinds, TitlesPopOutsAndSeries) {
    using K = ResourceKind;
    EXPECT_EQ(korvid::kinds_of_pop_out(PopOutKind::Summary),
              (std::vector<K>{K::Cpu, K::Ram, K::Disk, K::Net}));
    EXPECT_EQ(korvid::kinds_of_pop_out(PopOutKind::CpuRam), (std::vector<K>{K::CpuRam}));
    EXPECT_EQ(korvid::kinds_of_pop_out(PopOutKind::Ram), (std::vector<K>{K::Ram}));
    EXPECT_TRUE(korvid::kinds_of_pop_out(PopOutKind::Processes).empty());
    EXPECT_STREQ(korvid::title(K::Disk), "Disk I/O");
    EXPECT_STREQ(korvid::title(K::Net), "Network I/O");
    EXPECT_STREQ(korvid::title(K::CpuRam), "CPU and RAM");

    ResourceSample s;
    s.cpu_percent = 50;
    s.mem_used = 1;
    s.mem_total = 4;
    s.disk_read = 1500;
    struct Case {
        K kind;
        std::vector<std::string> labels;
        std::vector<std::string> formatted;  // each series' format of its value in s, bytes
    };
    // RAM is derived as 1 of 4, 25%. Only the read rate is set, so the write and both network
    // series must pass an absent value on to their formatter.
    const Case cases[] = {
        {K::Cpu, {"CPU"}, {"50%"}},
        {K::Ram, {"RAM"}, {"25%"}},
        {K::CpuRam, {"CPU", "RAM"}, {"50%", "25%"}},
        {K::Disk, {"Read", "Write"}, {"1.50 KB/s", "n/a"}},
        {K::Net, {"Down", "Up"}, {"n/a", "n/a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(korvid::title(c.kind));
        auto list = korvid::series(c.kind);
        // The size must match before the loop indexes both expected lists by the same i.
        ASSERT_EQ(list.size(), c.labels.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].label, c.labels[i]);
            // Only the first series of a kind is filled, so in two-line charts the second is drawn
            // without a fill.
            EXPECT_EQ(list[i].filled, i == 0);
            EXPECT_EQ(list[i].format(list[i].value(s), false), c.formatted[i]);
        }
    }
    ResourceSample no_total;
    // Without a memory total the series has no value at all, unlike value_text, which shows "0%"
    // for a zero total.
    EXPECT_FALSE(korvid::series(K::Ram)[0].value(no_total));
}

// The peak is the largest value over every sample and every series of the kind, and never less
// than the last argument. For Disk it comes from a write in the second sample; for CpuRam the 90%
// of memory (9 of 10) beats the 80% of CPU.
TEST(ResourceKinds, SeriesPeak) {
    std::vector<ResourceSample> run(3);
    run[0].disk_read = 2'000'000;
    run[1].disk_write = 3'000'000;
    // NaN must be passed over. It sits in the last sample, where a careless maximum could let it
    // replace the 3,000,000 already found.
    run[2].disk_read = std::nan("");
    run[0].net_down = 10;
    run[2].cpu_percent = 80;
    run[1].mem_used = 9;
    run[1].mem_total = 10;
    EXPECT_FLOAT_EQ(korvid::series_peak(run, ResourceKind::Disk, 0), 3'000'000.0f);
    EXPECT_FLOAT_EQ(korvid::series_peak(run, ResourceKind::Net, 0), 10.0f);
    EXPECT_FLOAT_EQ(korvid::series_peak(run, ResourceKind::Net, 50), 50.0f);
    EXPECT_FLOAT_EQ(korvid::series_peak(run, ResourceKind::CpuRam, 0), 90.0f);
    EXPECT_FLOAT_EQ(korvid::series_peak(run, ResourceKind::Cpu, 0), 80.0f);
    // With no samples the floor itself is the result.
    EXPECT_FLOAT_EQ(korvid::series_peak({}, ResourceKind::Disk, 7), 7.0f);
}
