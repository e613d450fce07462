// Disk and network byte counters: which devices count and what moved between refreshes.
#include <gtest/gtest.h>

#include "fixture_tree.h"
#include "resources/io_counters.h"

using korvid::DiskList;
using korvid::IoCounter;
using korvid::NetworkList;
using korvid::testing::FixtureTree;

namespace {

// One /proc/diskstats line with sectors read (field 6) and written (field 10).
std::string disk_line(const std::string& name, uint64_t read_sectors, uint64_t written_sectors) {
    return "   8       0 " + name + " 100 5 " + std::to_string(read_sectors) + " 40 200 7 " +
           std::to_string(written_sectors) + " 90 0 120 130 0 0 0 0 0 0\n";
}

// Keeps the order of the list, so comparisons check the order of the devices as well as which ones
// are there.
std::vector<std::string> names(const std::vector<IoCounter>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.name);
    return out;
}

// The two heading lines of /proc/net/dev, which must not turn up as interfaces.
const char* kNetHeader =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls "
    "carrier compressed\n";

// Eight receive figures follow the colon and then eight transmit figures, so rx is the first
// number and tx the ninth.
std::string net_line(const std::string& name, uint64_t rx, uint64_t tx) {
    return "  " + name + ": " + std::to_string(rx) + " 10 0 0 0 0 0 0 " + std::to_string(tx) +
           " 5 0 0 0 0 0 0\n";
}

}  // namespace

TEST(DiskList, CountsWholeDisksOnly) {
    FixtureTree t;
    // Devices with a device entry under /sys/block are real disks, except the virtual kinds.
    for (const char* d : {"vda", "sda", "nvme0n1", "loop0", "ram0", "zram0", "dm-0", "md127", "cciss!c0d0"})
        t.make_dir(std::string("sys/block/") + d + "/device");
    t.make_dir("sys/block/nbd0");  // listed but no device entry
    std::string stats;
    // The kernel writes a slash in a device name as "!" under /sys, so "cciss/c0d0" must be
    // matched with the folder "cciss!c0d0" made above. The partitions vda1, sda2 and nvme0n1p1
    // have no folder directly under sys/block, and neither has sr0.
    for (const char* d : {"loop0", "vda", "vda1", "sda", "sda2", "nvme0n1", "nvme0n1p1", "ram0", "zram0",
                          "dm-0", "md127", "nbd0", "cciss/c0d0", "sr0"})
        stats += disk_line(d, 10, 20);
    t.write("proc/diskstats", stats);
    DiskList disks(t.roots());
    disks.refresh();
    EXPECT_EQ(names(disks.disks()), (std::vector<std::string>{"vda", "sda", "nvme0n1", "cciss/c0d0"}));
    // diskstats counts in sectors of 512 bytes, so 10 sectors read are 5120 bytes.
    EXPECT_EQ(disks.disks()[0].total_in, 10u * 512);
    EXPECT_EQ(disks.disks()[0].total_out, 20u * 512);
}

TEST(DiskList, BytesMovedSincePreviousRefresh) {
    FixtureTree t;
    // sdc has its folder from the start but no statistics line yet, so its later appearance comes
    // from diskstats alone.
    for (const char* d : {"sda", "sdb", "sdc"}) t.make_dir(std::string("sys/block/") + d + "/device");
    t.write("proc/diskstats", disk_line("sda", 100, 1000) + disk_line("sdb", 50, 50));
    DiskList disks(t.roots());
    disks.refresh();
    for (const auto& d : disks.disks()) {
        EXPECT_EQ(d.delta_in, 0u) << d.name;  // the first reading is the baseline
        EXPECT_EQ(d.delta_out, 0u) << d.name;
    }
    // sda moved forward, sdb's counters went back (reset): nothing, sdc is new: its
    // counters since boot are not traffic of this interval.
    t.write("proc/diskstats",
            disk_line("sda", 104, 1010) + disk_line("sdb", 10, 10) + disk_line("sdc", 9000, 9000));
    disks.refresh();
    ASSERT_EQ(names(disks.disks()), (std::vector<std::string>{"sda", "sdb", "sdc"}));
    // sda went from 100 to 104 sectors read and from 1000 to 1010 written: 4 and 10 sectors, or
    // 2048 and 5120 bytes.
    EXPECT_EQ(disks.disks()[0].delta_in, 4u * 512);
    EXPECT_EQ(disks.disks()[0].delta_out, 10u * 512);
    // 10 minus 50 in unsigned arithmetic would wrap round to an enormous figure, so a counter that
    // went back has to give 0.
    EXPECT_EQ(disks.disks()[1].delta_in, 0u);
    EXPECT_EQ(disks.disks()[1].delta_out, 0u);
    EXPECT_EQ(disks.disks()[2].delta_in, 0u);
    // A disk that is gone is dropped; one that comes back starts from its new counters.
    t.write("proc/diskstats", disk_line("sdc", 9001, 9000));
    disks.refresh();
    ASSERT_EQ(names(disks.disks()), (std::vector<std::string>{"sdc"}));
    // The 9000 sectors that were not reported as traffic still became the baseline: 9001 - 9000 is
    // one sector.
    EXPECT_EQ(disks.disks()[0].delta_in, 512u);
    t.write("proc/diskstats", disk_line("sda", 50, 50) + disk_line("sdc", 9001, 9000));
    disks.refresh();
    // sda was absent from the previous reading, so its 50 sectors are a new baseline and not
    // traffic.
    EXPECT_EQ(disks.disks()[0].delta_in, 0u);
}

TEST(DiskList, MissingOrDamagedStatsGiveNoDisks) {
    FixtureTree t;
    // The device folder is there, so an empty list can only come from the statistics file.
    t.make_dir("sys/block/sda/device");
    DiskList disks(t.roots());
    disks.refresh();
    EXPECT_TRUE(disks.disks().empty());
    // The first line is too short and the second has letters where the numbers belong; both name a
    // disk that would otherwise count.
    t.write("proc/diskstats", "   8 0 sda 1 2\n   8 0 sda x y z a b c d e f\n");
    disks.refresh();
    EXPECT_TRUE(disks.disks().empty());
}

TEST(NetworkList, InterfacesInFileOrderWithTraffic) {
    FixtureTree t;
    // The wlan0 line is written by hand because its first number follows the colon without a
    // space, which net_line() never produces.
    t.write("proc/net/dev", std::string(kNetHeader) + net_line("lo", 500, 500) + net_line("eth0", 1000, 200) +
                                "wlan0:77 1 0 0 0 0 0 0 88 1 0 0 0 0 0 0\n");
    NetworkList net(t.roots());
    net.refresh();
    ASSERT_EQ(names(net.interfaces()), (std::vector<std::string>{"lo", "eth0", "wlan0"}));
    EXPECT_EQ(net.interfaces()[2].total_in, 77u);
    EXPECT_EQ(net.interfaces()[2].total_out, 88u);
    t.write("proc/net/dev", std::string(kNetHeader) + net_line("lo", 600, 650) + net_line("eth0", 1500, 100));
    net.refresh();
    ASSERT_EQ(names(net.interfaces()), (std::vector<std::string>{"lo", "eth0"}));
    // Each direction is judged by itself: eth0 received 1500 - 1000 = 500 bytes, while its sent
    // counter fell from 200 to 100 and gives 0.
    EXPECT_EQ(net.interfaces()[0].delta_in, 100u);
    EXPECT_EQ(net.interfaces()[0].delta_out, 150u);
    EXPECT_EQ(net.interfaces()[1].delta_in, 500u);
    EXPECT_EQ(net.interfaces()[1].delta_out, 0u);  // went back
}
