"""The folders of a generated drive that bench/run reads and writes: those the scan reads,
counted, and the trees a clean and a restore work on."""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The files whose location texts say which folders the scan reads.
LOCATION_SOURCES = ["engine/scan/large_file_scope.h", "engine/scan/system_categories.cpp",
                    "engine/scan/profile_categories.cpp", "engine/scan/profile_scanners.cpp"]

# The system locations the scan reads, beside C:\Users.
SYSTEM_LOCATIONS = [
    "windows/temp", "windows/Logs", "windows/debug", "windows/Prefetch",
    "windows/SoftwareDistribution", "windows/Installer", "windows/ServiceProfiles",
    "ProgramData/Microsoft/Windows/WER", "ProgramData/Microsoft/Search",
]


def scanned_folders(c):
    """The folders the scan reads on the drive whose C: is `c`, from the scanners' own location
    texts: the large-file walk's roots and every other location that exists as a folder (a
    pattern's folder for a pattern), without those that lie inside another. Texts with a
    variable name places in the profile, inside the root C:\\Users."""
    texts = []
    for source in LOCATION_SOURCES:
        with open(os.path.join(ROOT, source)) as text:
            code = text.read()
        if source.endswith("large_file_scope.h"):  # the roots, not the excluded folders
            code = code[code.index("kLargeFileRoots"):].split(";", 1)[0]
        code = re.sub(r'"\s*"', "", code)  # literals written in parts, joined
        texts += [t.replace("\\\\", "\\") for t in re.findall(r'"(C:\\\\[^"{]*)"', code)]
    folders = set()
    for location in texts:
        parts = location.split("\\")[1:]
        if "*" in parts[-1]:
            parts.pop()
        path = c
        for part in parts:  # names are matched ignoring letter case, as Wine does
            names = os.listdir(path) if os.path.isdir(path) else []
            path = os.path.join(path, next((n for n in names if n.lower() == part.lower()), part))
        if os.path.isdir(path) and not os.path.islink(path):
            folders.add(path)
    return sorted(f for f in folders
                  if not any(f.startswith(other + os.sep) for other in folders))


def system_folders(c):
    return [p for p in (os.path.join(c, location) for location in SYSTEM_LOCATIONS)
            if os.path.isdir(p)]


def count_files(folders):
    return sum(len(files) for folder in folders for _, _, files in os.walk(folder))


def make_clean_tree(template, count, per_folder=100):
    if os.path.exists(template):
        return
    for index in range(count):
        folder = os.path.join(template, f"d{index // per_folder:04d}")
        if index % per_folder == 0:
            os.makedirs(folder)
        with open(os.path.join(folder, f"f{index:06d}.tmp"), "wb") as out:
            out.write(b"x" * (512 + index % 3584))
