#!/bin/sh
# Makes the throw-away TLS authority of the Windows program's online runs in the folder $1:
#   ca.crt, ca.der     the test authority, which the runs add to the Wine prefix's root store
#   server.*           for 127.0.0.1, signed by the authority: the service as it should be
#   expired.*          the same, valid only during 2020
#   wronghost.*        signed by the authority for another host name
#   unknown.*          for 127.0.0.1, signed by an authority that nobody trusts
set -eu
out=$1
mkdir -p "$out"
cd "$out"

authority() { # name, common name
    openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -keyout "$1.key" -out "$1.crt" \
        -subj "/O=Tessaro Tests/CN=$2" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}
authority ca "Tessaro Throw-away Service Authority"
authority stranger "Tessaro Untrusted Authority"
openssl x509 -in ca.crt -outform DER -out ca.der

# server <name> <authority> <subjectAltName> [start end]: a TLS server certificate through
# `openssl ca`, which alone sets arbitrary validity dates.
server() {
    rm -rf "db.$1" && mkdir "db.$1" && : >"db.$1/index.txt"
    cat >"db.$1/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
database = db.$1/index.txt
new_certs_dir = db.$1
serial = db.$1/serial
default_md = sha256
policy = anything
copy_extensions = none
unique_subject = no
[anything]
commonName = supplied
[server]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = $3
CNF
    openssl rand -hex 8 >"db.$1/serial"
    openssl req -new -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$1" 2>/dev/null
    dates="-days 3650"
    [ $# -ge 5 ] && dates="-startdate $4 -enddate $5"
    # shellcheck disable=SC2086
    openssl ca -batch -notext -config "db.$1/ca.cnf" -extensions server -cert "$2.crt" -keyfile "$2.key" \
        $dates -in "$1.csr" -out "$1.crt" 2>/dev/null
    cat "$1.crt" "$2.crt" >"$1.chain.pem"
}
server server ca "IP:127.0.0.1"
server expired ca "IP:127.0.0.1" 20200101000000Z 20201231000000Z
server wronghost ca "DNS:wrong-host.example"
server unknown stranger "IP:127.0.0.1"
