// A test-only seam: a build with PACKET_FAULT_INJECTION defined asks the
// test before each host-file operation whether that operation is to fail.
// Release builds compile the question out.
#pragma once

enum class HostOperation { open, read, seek, tell, eof, length, remove, create, write, commit, close };

#ifdef PACKET_FAULT_INJECTION
// Defined by the test that links the fault-injection build.
bool host_fault(HostOperation operation) noexcept;
#else
constexpr bool host_fault(HostOperation) noexcept { return false; }
#endif
