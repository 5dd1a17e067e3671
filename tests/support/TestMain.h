#pragma once

#include "shared/MessageBox.h"

#include <QApplication>
#include <QTest>

// QTEST_MAIN with the offscreen platform and every message box recorded instead of shown.
#define SHELFWICK_TEST_MAIN(TestClass)                                   \
    int main(int argc, char** argv)                                      \
    {                                                                    \
        qputenv("QT_QPA_PLATFORM", "offscreen");                         \
        QApplication app(argc, argv);                                    \
        MessageBox::startRecording();                                    \
        TestClass test;                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                       \
        return QTest::qExec(&test, argc, argv);                          \
    }
