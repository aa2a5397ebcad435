#!/usr/bin/env bash
# Creates an empty Firebird database, UTF-8 as its default character set, for
# the connection string of `Caminho` in Brivanta.ini (host:/path/file.fdb).
# The program creates its tables itself on its first start.
#
#   scripts/criar-banco-firebird.sh localhost:/var/lib/firebird/3.0/data/pradomeris.fdb [usuário]
#
# The password is read from ISC_PASSWORD, or asked for; it never goes on the
# command line.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "Uso: $0 servidor:/caminho/arquivo.fdb [usuário]" >&2
  exit 2
fi
BANCO=$1
USUARIO=${2:-${ISC_USER:-SYSDBA}}
if ! command -v isql-fb >/dev/null; then
  echo "isql-fb não encontrado: instale o pacote firebird3.0-utils." >&2
  exit 1
fi
if [ -z "${ISC_PASSWORD:-}" ]; then
  read -rsp "Senha de $USUARIO no servidor Firebird: " ISC_PASSWORD
  echo
fi
# Quotes inside the names are doubled: each is one SQL text literal.
q() { printf "%s" "${1//\'/\'\'}"; }
SAIDA=$(printf "CREATE DATABASE '%s' USER '%s' PASSWORD '%s' DEFAULT CHARACTER SET UTF8;\n" \
          "$(q "$BANCO")" "$(q "$USUARIO")" "$(q "$ISC_PASSWORD")" | isql-fb -q 2>&1) || true
if [ -n "$SAIDA" ]; then
  echo "O banco não foi criado: $SAIDA" >&2
  exit 1
fi
echo "Banco criado: $BANCO"
