#!/usr/bin/env python3
"""Counts the FUSE requests in a GlusterFS client's --dump-fuse file.

Each record of the dump is a type byte (R: a request from the kernel, W: a
reply), 32 bytes of the client's own (an item count, a time stamp and a
signature) and the FUSE message itself, whose header starts with its
length. FORGET, BATCH_FORGET and INTERRUPT are left out: the kernel sends
them without waiting for an answer.

Usage: fuse_requests.py DUMP              the number of requests so far
       fuse_requests.py DUMP FROM COUNT   the kinds of requests FROM+1 to FROM+COUNT
       fuse_requests.py DUMP FROM COUNT list   those requests one a line: kind,
                                          node and the process that made it
"""
import struct
import sys

NAMES = {1: "LOOKUP", 3: "GETATTR", 4: "SETATTR", 5: "READLINK", 6: "SYMLINK", 8: "MKNOD",
         9: "MKDIR", 10: "UNLINK", 11: "RMDIR", 12: "RENAME", 13: "LINK", 14: "OPEN", 15: "READ",
         16: "WRITE", 17: "STATFS", 18: "RELEASE", 20: "FSYNC", 21: "SETXATTR", 22: "GETXATTR",
         23: "LISTXATTR", 24: "REMOVEXATTR", 25: "FLUSH", 26: "INIT", 27: "OPENDIR", 28: "READDIR",
         29: "RELEASEDIR", 31: "GETLK", 32: "SETLK", 33: "SETLKW", 34: "ACCESS", 35: "CREATE",
         43: "FALLOCATE", 44: "READDIRPLUS", 45: "RENAME2", 46: "LSEEK"}
UNANSWERED = {2, 36, 42}
META = 33


def requests(path):
    with open(path, "rb") as dump:
        data = dump.read()
    at, found = 0, []
    while at + META + 8 <= len(data):
        length, opcode = struct.unpack_from("<II", data, at + META)
        if length < 16 or data[at:at + 1] not in (b"R", b"W"):
            break   # a record still being written, or not this format
        if data[at:at + 1] == b"R" and opcode not in UNANSWERED:
            node, pid = struct.unpack_from("<Q8xI", data, at + META + 16)
            found.append((NAMES.get(opcode, str(opcode)), node, pid))
        at += META + length
    return found


def main():
    found = requests(sys.argv[1])
    if len(sys.argv) == 2:
        print(len(found))
        return
    start, count = int(sys.argv[2]), int(sys.argv[3])
    if len(sys.argv) > 4:
        for name, node, pid in found[start:start + count]:
            print(f"{name} node {node} pid {pid}")
        return
    kinds = {}
    for name, _, _ in found[start:start + count]:
        kinds[name] = kinds.get(name, 0) + 1
    print(", ".join(f"{name} {n}" for name, n in sorted(kinds.items(), key=lambda k: -k[1])))


main()
