// The main of every GUI test program: one QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

// LeakSanitizer: fontconfig keeps its caches, allocated once for the process, until exit; they
// are not ours to free. Only that library is excused.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    // Test discovery runs the program outside CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private runtime folder (mode 0700) in the build tree, for this program and the ones it
    // starts.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QUILLON_TEST_RUNTIME_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
