// Random keys and pastes into a view running `cat -v` on a real PTY in raw mode:
// nothing crashes, and every paste arrives whole between its bracket markers,
// with no key and no byte of its own text ending it early.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <random>
#include <sstream>

#include "common/test_util.h"
#include "view_fixture.h"

using namespace korvid;
using korvid::testing::slurp;

namespace {

// What `cat -v` prints for these bytes (tab and newline pass through).
std::string cat_v(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 128) {
            out += "M-";
            c -= 128;
        }
        if (c == '\t' || c == '\n' || (c >= 32 && c < 127))
            out += char(c);
        else if (c == 127)
            out += "^?";
        else {
            out += '^';
            out += char(c + 64);
        }
    }
    return out;
}

// What a bracketed paste of `text` must send: CR LF and LF become CR, ESC is dropped,
// and the whole is wrapped once in the markers.
std::string expected_paste(const std::string& text) {
    std::string body;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\x1b') continue;
        body += text[i] == '\n' ? '\r' : text[i];
    }
    return "\x1b[200~" + body + "\x1b[201~";
}

const std::vector<std::string> kPieces = {
    "a",
    "Z",
    " ",
    "\n",
    "\r\n",
    "\r",
    "\t",
    "\x1b",
    "\x1b[201~",
    "\x1b\x1b[201~",
    "[201~",
    "\x1b[200~",
    "\x03",
    "\x04",
    "\x1a",
    "\x7f",
    "\x01",
    "ü",
    "日本",
    "🙂",
    "\xc2\x9b"
    "201~",
    "\xc2\x9c",
    "é\u0301",
    "~",
    "201",
    "\xff",
    "\xc3",
};

// Random paste text from hostile pieces; never '^', so cat -v output can be read back without doubt.
std::string random_paste(std::mt19937& rng) {
    std::string s;
    const int pieces = std::uniform_int_distribution<int>(1, 40)(rng);
    for (int i = 0; i < pieces; ++i)
        s += kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(rng)];
    if (std::uniform_int_distribution<int>(0, 20)(rng) == 0) s += std::string(20000, 'L');
    return s;
}

const std::vector<Qt::Key> kKeys = {
    Qt::Key_A,         Qt::Key_Z,          Qt::Key_0,      Qt::Key_9,       Qt::Key_Space,
    Qt::Key_Return,    Qt::Key_Enter,      Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Backspace,
    Qt::Key_Escape,    Qt::Key_Insert,     Qt::Key_Delete, Qt::Key_Home,    Qt::Key_End,
    Qt::Key_PageUp,    Qt::Key_PageDown,   Qt::Key_Left,   Qt::Key_Right,   Qt::Key_Up,
    Qt::Key_Down,      Qt::Key_F1,         Qt::Key_F5,     Qt::Key_F12,     Qt::Key_BracketLeft,
    Qt::Key_Backslash, Qt::Key_AsciiTilde, Qt::Key_Slash,  Qt::Key_At,      Qt::Key_C,
    Qt::Key_V,         Qt::Key_F,          Qt::Key_Shift,  Qt::Key_Control, Qt::Key_Alt,
    Qt::Key_Meta,
};

void random_key(QWidget* w, std::mt19937& rng) {
    const auto mods = Qt::KeyboardModifiers::fromInt(std::uniform_int_distribution<int>(0, 15)(rng) << 25);
    if (std::uniform_int_distribution<int>(0, 4)(rng) == 0) {
        // A key whose text the platform composed (an input method or a dead key).
        // Typed text is sent as it is, so pieces with ESC would forge markers of their own.
        std::string piece;
        do piece = kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(rng)];
        while (piece.find('\x1b') != std::string::npos);
        const QString text = QString::fromUtf8(piece.c_str());
        QKeyEvent press(QEvent::KeyPress, 0, mods, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, mods, text);
        QApplication::sendEvent(w, &release);
        return;
    }
    QTest::keyClick(w, kKeys[std::uniform_int_distribution<std::size_t>(0, kKeys.size() - 1)(rng)], mods);
}

TEST(TerminalViewInputFuzz, KeysAndPastesNeverBreakABracketedPaste) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string out = tmp.filePath("cat-v.out").toStdString();
    QApplication::clipboard()->setText(QStringLiteral("clip\nboard"));
    QWidget window;  // outlives the view it holds; the view is handed back before the end

    auto live = korvid::testing::start_view(
        "printf '\\033[?2004h'; stty raw -echo; printf READY; exec cat -v > '" + out + "'",
        korvid::testing::test_config());
    ASSERT_TRUE(live->wait_for_text("READY"));
    live->view->setParent(&window);
    window.resize(640, 400);
    window.show();
    live->view->setFocus();

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<std::string> pastes;
    for (int round = 0; round < 300; ++round) {
        const int keys = std::uniform_int_distribution<int>(0, 6)(rng);
        for (int k = 0; k < keys; ++k) random_key(live->view.get(), rng);
        std::string text = random_paste(rng);
        live->view->paste_text(QString::fromUtf8(text.c_str(), qsizetype(text.size())));
        // What the view was given, as Qt sees it: invalid UTF-8 became U+FFFD.
        pastes.push_back(QString::fromUtf8(text.c_str(), qsizetype(text.size())).toStdString());
        if (round % 20 == 0) QCoreApplication::processEvents();
    }
    const std::string last = "the end";
    live->view->paste_text(QString::fromStdString(last));
    pastes.push_back(last);
    const std::string last_seen = cat_v(expected_paste(last));
    ASSERT_TRUE(
        korvid::testing::wait_until([&] { return slurp(out).find(last_seen) != std::string::npos; }, 60000))
        << "the last paste never reached cat";
    EXPECT_EQ(live->exits, 0) << "cat ended";

    const std::string got = slurp(out);
    std::size_t at = 0;
    for (std::size_t i = 0; i < pastes.size(); ++i) {
        const std::string want = cat_v(expected_paste(pastes[i]));
        const std::size_t found = got.find(want, at);
        ASSERT_NE(found, std::string::npos) << "paste " << i << " did not arrive whole: " << want;
        at = found + want.size();
    }
    // Every start marker is followed by its own end marker before the next start.
    std::size_t pos = 0;
    while ((pos = got.find("^[[200~", pos)) != std::string::npos) {
        const std::size_t end = got.find("^[[201~", pos);
        ASSERT_NE(end, std::string::npos);
        const std::size_t next = got.find("^[[200~", pos + 1);
        EXPECT_TRUE(next == std::string::npos || next > end) << "a paste began inside another";
        pos = end;
    }
    live->view->setParent(nullptr);
}

}  // namespace
