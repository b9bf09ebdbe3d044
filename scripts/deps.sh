#!/usr/bin/env bash
# Installs the Debian packages czlib needs to build and test, when missing.
# Sourced by scripts/run and scripts/test.
set -euo pipefail

czlib_packages=(cmake ninja-build g++ pkg-config libncurses-dev libasound2-dev)
czlib_test_packages=(libgtest-dev libgmock-dev libvterm-dev clang libclang-rt-dev)

czlib_install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing with apt-get: ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Updating the package lists (apt-get update)" >&2
    "${sudo[@]}" apt-get update -qq
    echo "Installing the packages (apt-get install)" >&2
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}
