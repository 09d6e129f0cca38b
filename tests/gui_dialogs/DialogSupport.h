// What the dialog tests share: a prompt that records, a scratch folder, finding widgets by id,
// and answering a modal window from a timer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <map>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "core/platform/Prompt.h"

namespace quillon::test {

struct Told {
    std::string text;
    MessageIcon icon;
};

class RecordingPrompt : public IPrompt {
public:
    PromptAnswer Ask(const std::string& text, QuestionIcon, PromptButtons) override {
        asked.push_back(text);
        return answer;
    }
    using IPrompt::Tell;
    void Tell(const std::string& text, MessageIcon icon, const std::string&) override {
        told.push_back({text, icon});
    }

    std::vector<std::string> asked;
    std::vector<Told> told;
    PromptAnswer answer = PromptAnswer::Yes;
};

template <typename W>
W* Find(QWidget* parent, int id) {
    auto* w = parent->findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << "no widget " << id;
    return w;
}

template <typename W>
W* Find(QWidget* parent, const char* role) {
    auto* w = parent->findChild<W*>(role);
    EXPECT_NE(w, nullptr) << "no widget " << role;
    return w;
}

inline void Click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

// Runs act on the modal window that opens next (polling until it is there), e.g. to answer it.
inline void WhenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Saves a picture of w when QUILLON_SCREENSHOTS names a folder.
inline void Screenshot(QWidget* w, const char* name) {
    const QByteArray folder = qgetenv("QUILLON_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QCoreApplication::processEvents();  // lays out what changed since the last event
    EXPECT_TRUE(w->grab().save(QString::fromUtf8(folder) + "/" + name + ".png"));
}

// Every visible field with a label is reached by an access key, and no two visible widgets of
// the dialog share one.
inline void ExpectAccessKeysOnEveryField(const QWidget* dialog, const char* when) {
    std::map<QChar, QString> keys;
    const auto take = [&](const QString& text) {
        const qsizetype mark = text.indexOf(QLatin1Char('&'));
        if (mark < 0 || mark + 1 >= text.size()) return;
        const QChar key = text.at(mark + 1).toLower();
        EXPECT_EQ(keys.count(key), 0u)
            << when << ": " << text.toStdString() << " and " << keys[key].toStdString();
        keys[key] = text;
    };
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->buddy()) continue;
        EXPECT_TRUE(label->text().contains(QLatin1Char('&')))
            << when << ": " << label->text().toStdString();
        take(label->text());
    }
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->isVisible()) take(button->text());
}

}  // namespace quillon::test
