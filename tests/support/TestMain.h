#pragma once

#include "shared/MessageBox.h"

#include <QApplication>
#include <QTest>

// The offscreen platform repeats a harmless warning for every window shown.
inline void quietOffscreenWarnings()
{
    static QtMessageHandler next = nullptr;
    next = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.contains(QLatin1String("does not support propagateSizeHints")))
            next(type, context, text);
    });
}

// QTEST_MAIN with the offscreen platform and every message box recorded instead of shown.
#define SHELFWICK_TEST_MAIN(TestClass)                                   \
    int main(int argc, char** argv)                                      \
    {                                                                    \
        qputenv("QT_QPA_PLATFORM", "offscreen");                         \
        QApplication app(argc, argv);                                    \
        MessageBox::startRecording();                                    \
        TestClass test;                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                       \
        QTest::qInit(&test, argc, argv);                                 \
        quietOffscreenWarnings(); /* after QTest's own handler */        \
        const int failed = QTest::qRun();                                \
        QTest::qCleanup();                                               \
        return failed;                                                   \
    }
