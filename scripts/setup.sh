# Shared by scripts/run and scripts/test: installs the Debian packages Tesvane needs when any
# is missing, as root or through sudo. Source it; it defines nothing else.

TESVANE_PACKAGES=(
    cmake ninja-build g++ clang-format python3
    qt6-base-dev qt6-translations-l10n fonts-wqy-microhei
    libgtest-dev libgmock-dev googletest
    libspdlog-dev libfmt-dev nlohmann-json3-dev libcli11-dev
    g++-mingw-w64-x86-64-posix
    wine wine64 nsis xvfb
)

tesvane_install_dependencies() {
    local missing=()
    local package
    for package in "${TESVANE_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
}
