#!/usr/bin/env bash
# Prepares the working folder of `make run`: Brivanta.ini for the embedded
# SQLite back-end, dados/Caminho.cfg and the data folder. Existing files are
# kept, so data and settings survive between runs.
set -euo pipefail
W=${1:-work}
mkdir -p "$W/dados/remessa" "$W/dados/retorno" "$W/dados/backup"
ABS=$(cd "$W" && pwd)
if [ ! -f "$W/Brivanta.ini" ]; then
  printf '%s\r\n' \
    '[BDados]' \
    'Tipo=Standard' \
    "Caminho=$ABS/dados" \
    'ImpressoraDOS=Lpt1' \
    "CaminhoBackup=$ABS/dados/backup" \
    '[Quorel]' \
    'Embalagem=Sim' \
    '[Vendas]' \
    'Tipo=1' \
    '[EMail]' > "$W/Brivanta.ini"
fi
if [ ! -f "$W/dados/Caminho.cfg" ]; then
  printf '%s\r\n' "$ABS/dados" "$ABS" "$ABS/dados/remessa" "$ABS/dados/retorno" > "$W/dados/Caminho.cfg"
fi
