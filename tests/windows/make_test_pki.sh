#!/bin/sh
# Makes a throw-away code-signing authority and three signer certificates in the folder $1:
#   ca.crt            the test authority (self-signed root)
#   publisher.*       signed by the authority, common name "$2" (the expected publisher)
#   other.*           signed by the authority, common name "Other Software Ltd"
#   twonames.*        signed by the authority, two common names: "Other Software Ltd" and "$2"
#   selfsigned.*      a self-signed code-signing certificate with the expected publisher's name
# Each *.chain.pem holds the signer followed by the authority, as osslsigncode embeds them.
set -eu
out=$1
publisher=$2
mkdir -p "$out"
cd "$out"

cat > ext.cnf <<CNF
[signer]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -keyout ca.key -out ca.crt \
    -subj "/O=Tessaro Tests/CN=Tessaro Throw-away Test Authority" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

signer() { # name, subject
    openssl req -new -newkey rsa:2048 -nodes -sha256 -keyout "$1.key" -out "$1.csr" -subj "$2" \
        2>/dev/null
    openssl x509 -req -in "$1.csr" -CA ca.crt -CAkey ca.key -CAcreateserial -sha256 -days 3650 \
        -extfile ext.cnf -extensions signer -out "$1.crt" 2>/dev/null
    cat "$1.crt" ca.crt > "$1.chain.pem"
}
signer publisher "/O=Tessaro Tests/CN=$publisher"
signer other "/O=Tessaro Tests/CN=Other Software Ltd"
signer twonames "/O=Tessaro Tests/CN=Other Software Ltd/CN=$publisher"

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -keyout selfsigned.key -out selfsigned.crt \
    -subj "/O=Tessaro Tests/CN=$publisher" -addext "keyUsage=critical,digitalSignature" \
    -addext "extendedKeyUsage=codeSigning" 2>/dev/null
cp selfsigned.crt selfsigned.chain.pem
