#!/usr/bin/env python3
"""How many front ends the clang check runs, from a fake root of proc and
sys/fs/cgroup files: the affinity, and the smallest processor quota of the
process's control group and those above it (cgroup v2's cpu.max, v1's CFS
quota and period), a part of a processor counting as a whole one.

  clang_syntax_check_processors_test.py <clang_syntax_check.py>
"""
import os
import runpy
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
CHECK = runpy.run_path(sys.argv.pop(1), run_name="check")

V2 = "0::/ci/job\n"
V1 = "12:cpuset:/\n4:cpu,cpuacct:/ci/job\n1:name=systemd:/ci/job\n"

# (case, /proc/self/cgroup, files under sys/fs/cgroup, affinity, front ends)
CASES = [
    ("v2 without a quota", V2, {"ci/job/cpu.max": "max 100000"}, 8, 8),
    ("v2 quota below one processor", V2, {"ci/job/cpu.max": "30000 100000"}, 8, 1),
    ("v2 2.5 processors over a period of 50 ms", V2, {"ci/job/cpu.max": "125000 50000"}, 8, 3),
    ("v2 affinity smaller than the quota", V2, {"ci/job/cpu.max": "400000 100000"}, 2, 2),
    ("v2 quota of a group above", V2,
     {"ci/job/cpu.max": "max 100000", "ci/cpu.max": "150000 100000"}, 8, 2),
    ("v2 the smallest of the groups' quotas", V2,
     {"ci/job/cpu.max": "100000 100000", "cpu.max": "400000 100000"}, 8, 1),
    ("v2 the group's folder not mounted, the mount's quota", "0::/system.slice/other.scope\n",
     {"cpu.max": "200000 100000"}, 8, 2),
    ("v1 quota -1", V1,
     {"cpu,cpuacct/ci/job/cpu.cfs_quota_us": "-1", "cpu,cpuacct/ci/job/cpu.cfs_period_us": "100000"},
     8, 8),
    ("v1 quota of 2 processors", V1,
     {"cpu,cpuacct/ci/job/cpu.cfs_quota_us": "200000", "cpu,cpuacct/ci/job/cpu.cfs_period_us": "100000"},
     8, 2),
    ("v1 controllers mounted as cpu", V1,
     {"cpu/ci/cpu.cfs_quota_us": "50000", "cpu/ci/cpu.cfs_period_us": "100000"}, 8, 1),
    ("no control groups", None, {}, 4, 4),
]


class FrontEnds(unittest.TestCase):
    def test_affinity_and_quota(self):
        for case, memberships, files, affinity, front_ends in CASES:
            with self.subTest(case), tempfile.TemporaryDirectory() as root:
                if memberships is not None:
                    os.makedirs(os.path.join(root, "proc/self"))
                    with open(os.path.join(root, "proc/self/cgroup"), "w") as text:
                        text.write(memberships)
                for name, content in files.items():
                    path = os.path.join(root, "sys/fs/cgroup", name)
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "w") as text:
                        text.write(content + "\n")
                quota = CHECK["cgroup_processor_quota"](root)
                self.assertEqual(CHECK["processors_allowed"](affinity, quota), front_ends)


if __name__ == "__main__":
    unittest.main()
