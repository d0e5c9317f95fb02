# Shell functions (sourced, not run) for fetching packages or sources from
# another suite of the machine's own Debian archive without changing the
# machine's apt configuration: a private apt configuration in a folder of its
# own (its own lists, cache and empty dpkg status), whose single sources entry
# takes the archive address from the machine's existing entries.
#
#   . scripts/private-apt.sh
#   uri=$(archive_uri) || exit 1
#   private_apt_init DIR deb-src bookworm-backports "$uri" || exit 1
#   private_apt DIR source --download-only qemu/bookworm-backports
#
# The caller defines die() (message, then exit) before calling these.

# The URI of the machine's own Debian archive entry (deb822 or one-line
# format), printed on stdout. Fails with a message when the machine has none.
archive_uri() {
  local uri
  uri=$(awk '/^Types:.*deb( |$)/ { d = 1 } /^$/ { d = 0 } d && /^URIs:/ { print $2; exit }' \
          /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1 || true)
  if [ -z "$uri" ]; then
    uri=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
            /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n1 || true)
  fi
  [ -n "$uri" ] || die "no Debian archive entry in the apt configuration (/etc/apt/sources.list.d/*.sources or /etc/apt/sources.list): cannot fetch packages"
  echo "$uri"
}

# private_apt_init DIR TYPES SUITE URI: writes DIR/apt.conf, a configuration
# whose only source is "TYPES URI SUITE main", and downloads its index.
private_apt_init() {
  local dir=$1 types=$2 suite=$3 uri=$4
  mkdir -p "$dir/state/lists/partial" "$dir/cache/archives/partial" "$dir/etc/sources.list.d" \
    "$dir/etc/preferences.d" "$dir/etc/apt.conf.d"
  : >"$dir/status"
  cat >"$dir/etc/sources.list.d/private.sources" <<EOF
Types: $types
URIs: $uri
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  cat >"$dir/apt.conf" <<EOF
Dir "$dir/";
Dir::State "$dir/state/";
Dir::State::status "$dir/status";
Dir::Cache "$dir/cache/";
Dir::Etc "$dir/etc/";
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$dir/etc/sources.list.d";
Dir::Etc::trusted "/etc/apt/trusted.gpg";
Dir::Etc::trustedparts "/etc/apt/trusted.gpg.d";
APT::Architecture "$(dpkg --print-architecture)";
APT::Sandbox::User "root";
EOF
  private_apt "$dir" update -q -o Dpkg::Use-Pty=0 >"$dir/log" 2>&1 \
    || { cat "$dir/log" >&2; die "apt-get update failed for $types $uri $suite"; }
}

# private_apt DIR ARGS...: apt-get ARGS with the private configuration of DIR,
# run inside DIR (where download and source put their files).
private_apt() {
  local dir=$1
  shift
  (cd "$dir" && APT_CONFIG=$dir/apt.conf apt-get "$@")
}
