// File systems that lack what the component relies on where it can, made in the calling process.
#pragma once

namespace support {

// Makes the process's file system one that cannot make a file without a name, as NFS cannot: open and
// openat with O_TMPFILE fail with EOPNOTSUPP from then on, in this process and its children, for good.
// Ends the process with status 3 when the system does not allow it. For a child of the test.
void WithoutUnnamedFiles();

}  // namespace support
