// A folder of the test process's own for the files a test writes.
#ifndef TEST_FOLDER_H
#define TEST_FOLDER_H

#include <string>

// Made fresh at its first use in the temporary folder (TEST_TMPDIR where a
// harness names one, else TMPDIR, else /tmp) and removed, with all in it,
// when the process ends. ctest runs each test in a process of its own, so
// tests and suites run at once never share a file. Ends in '/'.
const std::string& test_folder();

#endif
