#include "platform/office/PlanilhaXlsx.h"

#include <QFile>
#include <freexl.h>

#include <cmath>

namespace office {

namespace {

// Sheets of an .xls hold at most 65,536 rows and 256 columns; a file that
// claims more is damaged.
constexpr unsigned LinhasMaximasXls = 65536;
constexpr unsigned ColunasMaximasXls = 256;

struct XlsAberto {
    const void* h = nullptr;
    ~XlsAberto()
    {
        if (h) freexl_close(h);
    }
};

QString mensagemXls(const QString& arquivo, int codigo)
{
    switch (codigo) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("Não foi possível abrir a planilha %1.").arg(arquivo);
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("Memória insuficiente para ler a planilha %1.").arg(arquivo);
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
        return QStringLiteral("A planilha %1 não tem nenhuma folha de dados.").arg(arquivo);
    default:
        return QStringLiteral("A planilha %1 está danificada ou não é uma pasta de trabalho do Excel (código %2).")
            .arg(arquivo)
            .arg(codigo);
    }
}

}

Planilha LerPrimeiraPlanilhaXls(const QString& arquivo, QString* erro)
{
    const auto falha = [&](int codigo) {
        if (erro) *erro = mensagemXls(arquivo, codigo);
        return Planilha();
    };
    XlsAberto x;
    int r = freexl_open(QFile::encodeName(arquivo).constData(), &x.h);
    if (r != FREEXL_OK) return falha(r);
    unsigned senha = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &senha) == FREEXL_OK && senha != FREEXL_BIFF_PLAIN) {
        if (erro) *erro = QStringLiteral("A planilha %1 está protegida por senha.").arg(arquivo);
        return {};
    }
    if ((r = freexl_select_active_worksheet(x.h, 0)) != FREEXL_OK) return falha(r);
    unsigned linhas = 0;
    unsigned short colunas = 0;
    if ((r = freexl_worksheet_dimensions(x.h, &linhas, &colunas)) != FREEXL_OK) return falha(r);
    if (linhas > LinhasMaximasXls || colunas > ColunasMaximasXls) return falha(FREEXL_CRAFTED_FILE);

    Planilha p;
    for (unsigned l = 0; l < linhas; ++l) {
        for (unsigned short c = 0; c < colunas; ++c) {
            FreeXL_CellValue v;
            if ((r = freexl_get_cell_value(x.h, l, c, &v)) != FREEXL_OK) return falha(r);
            const Posicao pos{int(l) + 1, int(c) + 1};
            QString texto;
            bool numero = false;
            switch (v.type) {
            case FREEXL_CELL_INT:
                texto = QString::number(v.value.int_value);
                numero = true;
                break;
            case FREEXL_CELL_DOUBLE:
                if (!std::isfinite(v.value.double_value)) break;
                texto = TextoNumeroCelula(v.value.double_value);
                numero = true;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (v.value.text_value) texto = QString::fromUtf8(v.value.text_value);
                break;
            default: break;
            }
            if (texto.isEmpty()) continue;
            p.celulas.insert(pos, texto);
            if (numero) p.numeros.insert(pos);
        }
    }
    return p;
}

Planilha LerPlanilha(const QString& arquivo, QString* erro)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro) *erro = QStringLiteral("Não foi possível abrir a planilha %1.").arg(arquivo);
        return {};
    }
    const QByteArray inicio = f.read(8);
    f.close();
    if (inicio.startsWith(QByteArrayLiteral("PK\x03\x04"))) return LerPrimeiraPlanilha(arquivo, erro);
    if (inicio == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return LerPrimeiraPlanilhaXls(arquivo, erro);
    if (erro)
        *erro = QStringLiteral("O arquivo %1 não é uma planilha do Excel (.xlsx ou .xls).").arg(arquivo);
    return {};
}

}
