/*
 * Runs a script in a real shell on a PTY and puts a terminal view on the master side, so tests can
 * send input and read what the screen shows. start_view opens the PTY, spawns the shell, then
 * moves the reader and writer into the view. Tests then poll the emulator's text, under its mutex,
 * until the wanted text appears or time runs out.
 */
#include "view_fixture.h"

#include <gtest/gtest.h>

#include "common/test_util.h"

namespace korvid::testing {

LiveView::~LiveView() {
    // The view goes first, because its resize callback keeps a raw pointer to pty.
    view.reset();
    if (child) child->kill();
}

std::string LiveView::screen() const {
    auto& shared = *view->terminal().term();
    std::lock_guard lock(shared.mutex);
    std::string out;
    std::vector<vt::Cell> row;
    for (uint32_t r = 0; r < shared.emulator.screen_lines(); ++r) {
        shared.emulator.read_line(int32_t(r), row);
        std::u32string line;
        // A cell with no character becomes a space, so the trimming below can remove it at the
        // row's end.
        for (const auto& c : row) line.push_back(c.ch ? c.ch : U' ');
        while (!line.empty() && line.back() == U' ') line.pop_back();
        out += QString::fromUcs4(line.data(), qsizetype(line.size())).toStdString();
        out += '\n';
    }
    return out;
}

bool LiveView::screen_contains(const std::string& text) const { return screen().find(text) != std::string::npos; }

bool LiveView::wait_for_text(const std::string& text, int timeout_ms) const {
    return wait_until([&] { return screen_contains(text); }, timeout_ms);
}

TerminalConfig test_config() {
    TerminalConfig c;
    c.font_family = "DejaVu Sans Mono";
    c.font_size = 14;
    c.line_height = 1.4f;
    return c;
}

std::unique_ptr<LiveView> start_view(const std::string& script, TerminalConfig config) {
    auto live = std::make_unique<LiveView>();
    auto pty = Pty::open(PtySize{uint16_t(config.rows), uint16_t(config.cols)});
    if (!pty) throw std::runtime_error(pty.error().format_chain());
    live->pty = std::make_unique<Pty>(std::move(pty.value()));
    Command cmd = Command::with_own_environment("/bin/sh", {"-c", script});
    cmd.set_env("TERM", "xterm-256color");
    auto child = live->pty->spawn(cmd);
    if (!child) throw std::runtime_error(child.error().format_chain());
    live->child = std::make_unique<ChildProcess>(std::move(child.value()));
    auto reader = live->pty->clone_reader();
    auto writer = live->pty->take_writer();
    if (!reader || !writer) throw std::runtime_error("could not take the PTY ends");
    // Comes after the spawn, which needs the slave. A slave still open here would keep the master
    // from reporting the end once the shell is gone.
    live->pty->release_slave();
    live->view = std::make_unique<TerminalView>(std::move(writer.value()), std::move(reader.value()), config);
    // Both raw pointers stay good when live is returned, as only the unique_ptr moves.
    Pty* master = live->pty.get();
    LiveView* raw = live.get();
    live->view->on_resize([master](uint16_t cols, uint16_t rows) { (void)master->resize(PtySize{rows, cols}); });
    live->view->on_exit([raw] { ++raw->exits; });
    return live;
}

}  // namespace korvid::testing
