// pradomeris-lerxls <workbook.xls>
// Reads the first worksheet of an Excel 97-2003 workbook with libfreexl and
// writes its cells to the standard output in the format of LeitorXls.h.
// It runs apart from the program because a damaged workbook can crash the
// library: only this process goes down, and the program says so.
// Exit status 0 when the output is complete (cells or a refusal), 2 when
// it is used wrongly or its output cannot be written.
#include "platform/office/LeitorXls.h"

#include <freexl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace office::leitorxls;

namespace {

struct XlsAberto {
    const void* h = nullptr;
    ~XlsAberto()
    {
        if (h) freexl_close(h);
    }
};

// Writes what `saida` holds and empties it; false when the output is gone
// (the program stopped waiting).
bool despejar(QByteArray& saida)
{
    if (!saida.isEmpty() && std::fwrite(saida.constData(), 1, size_t(saida.size()), stdout) != size_t(saida.size()))
        return false;
    saida.clear();
    return true;
}

Recusa recusaDoCodigo(int codigo)
{
    switch (codigo) {
    case FREEXL_FILE_NOT_FOUND: return Recusa::NaoAbriu;
    case FREEXL_INSUFFICIENT_MEMORY: return Recusa::SemMemoria;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX: return Recusa::SemFolha;
    default: return Recusa::Danificada;
    }
}

// The cells of the first sheet into `saida`, flushed as it grows; the end
// record or a refusal last.
bool ler(const char* arquivo, QByteArray& saida)
{
    const auto recusar = [&](Recusa motivo, int codigo) {
        EscreverRecusa(saida, motivo, codigo);
        return despejar(saida);
    };
    XlsAberto x;
    int r = freexl_open(arquivo, &x.h);
    if (r != FREEXL_OK) return recusar(recusaDoCodigo(r), r);
    unsigned senha = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &senha) == FREEXL_OK && senha != FREEXL_BIFF_PLAIN)
        return recusar(Recusa::Senha, 0);
    if ((r = freexl_select_active_worksheet(x.h, 0)) != FREEXL_OK) return recusar(recusaDoCodigo(r), r);
    unsigned linhas = 0;
    unsigned short colunas = 0;
    if ((r = freexl_worksheet_dimensions(x.h, &linhas, &colunas)) != FREEXL_OK) return recusar(recusaDoCodigo(r), r);
    if (linhas > LinhasMaximas || colunas > ColunasMaximas) return recusar(Recusa::GrandeDemais, FREEXL_CRAFTED_FILE);

    quint32 celulas = 0;
    for (unsigned l = 0; l < linhas; ++l) {
        for (unsigned short c = 0; c < colunas; ++c) {
            FreeXL_CellValue v;
            if ((r = freexl_get_cell_value(x.h, l, c, &v)) != FREEXL_OK) return recusar(recusaDoCodigo(r), r);
            QByteArray texto;
            bool numero = false;
            switch (v.type) {
            case FREEXL_CELL_INT:
                texto = QByteArray::number(v.value.int_value);
                numero = true;
                break;
            case FREEXL_CELL_DOUBLE:
                if (!std::isfinite(v.value.double_value)) break;
                texto = office::TextoNumeroCelula(v.value.double_value).toUtf8();
                numero = true;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (v.value.text_value) texto = QByteArray(v.value.text_value, qsizetype(std::strlen(v.value.text_value)));
                break;
            default: break;
            }
            if (texto.isEmpty()) continue;
            EscreverCelula(saida, l + 1, quint32(c) + 1, numero, texto);
            ++celulas;
            if (saida.size() >= (1 << 16) && !despejar(saida)) return false;
        }
    }
    EscreverFim(saida, celulas);
    return despejar(saida);
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("uso: pradomeris-lerxls <planilha.xls>\n", stderr);
        return 2;
    }
    QByteArray saida;
    EscreverInicio(saida);
    if (!ler(argv[1], saida) || std::fflush(stdout) != 0) return 2;
    return 0;
}
