#pragma once
// A supplier's price list in a spreadsheet (.xlsx or .xls) brought into the
// product register. Two layouts exist; both read the first worksheet by cell
// address, from row 4 until the first row whose column C is empty:
//
//   column  Modelo 1                      Modelo 2
//   B       code (Produto, Referencia)    code (Produto, Referencia)
//   C       description                   description
//   D       price                         application text
//   E       "S/IPI" or a number (checked) price
//   F       a number (checked)            a number, "%" allowed (checked)
//   G       bar code                      "S/IPI" or a number, "%" allowed (checked)
//   H       fiscal classification         fiscal classification
//   I       minimum                       bar code
//   L       -                             cost
//
// A number typed as text has its points removed and the comma read as the
// decimal separator ("1.234,56" is 1234.56); a cell stored as a number is
// taken as it is.
//
// Reading is a pure function of the file: every row and cell is checked
// before anything is written, and a file with a bad cell is refused whole.
#include "exchange/ExportacaoContabil.h"
#include "platform/base/Currency.h"
#include "platform/office/PlanilhaXlsx.h"

#include <QList>
#include <QString>
#include <functional>

namespace db { class Table; }

namespace exportacao {

enum class ModeloPreco { Modelo1, Modelo2 };

// The first data row of the sheet.
inline constexpr int PrimeiraLinhaPrecos = 4;

struct LinhaPreco {
    int linha = 0;             // row of the sheet
    QString Codigo;            // Produto and Referencia of a new product
    QString Descricao;         // trimmed
    QString Aplicacao;         // Modelo 2
    QString CF;
    QString CodigoBarras;
    Currency Preco;
    Currency Custo;            // Modelo 2
    double Minimo = 0;         // Modelo 1
};

// A cell that cannot be taken, by row and column letter.
struct CelulaRecusada {
    int linha = 0;
    QString coluna;
    QString motivo;
};

struct PlanilhaPrecos {
    QList<LinhaPreco> linhas;
    QList<CelulaRecusada> recusadas;
    // Why the file could not be read at all (then nothing else is filled).
    QString erro;
};

// The rows of a sheet in the layout; never throws.
PlanilhaPrecos LerPlanilhaPrecos(const office::Planilha& planilha, ModeloPreco modelo);
// The rows of a workbook file (.xlsx or .xls, told by its bytes); never throws.
PlanilhaPrecos LerArquivoPrecos(const QString& caminho, ModeloPreco modelo);

// One message naming each refused row and cell ("Linha 7, coluna D: ...").
QString MensagemPlanilhaRecusada(const QList<CelulaRecusada>& recusadas);

// A row whose product the register refused, and why.
struct ProdutoRecusado {
    int linha = 0;
    QString codigo;
    QString motivo;
};

struct ResultadoImportacaoPrecos {
    int atualizados = 0;
    int incluidos = 0;
    QList<ProdutoRecusado> recusados;
};

// Writes the rows into the register of `produtos` (the shared product
// dataset) in one transaction, each as that dataset's post with its rules
// writes it: a row matches the product whose `Referencia` is the code and
// whose `Descricao` is the first 50 characters of the description; a match
// gets its price (Modelo 1 also the minimum, Modelo 2 the cost and
// application), a row without one is added with the defaults of a new
// product. A row the register refuses is listed; the other rows are
// committed, and `produtos` reads its rows again. `progresso(atual, total)`
// runs before each row. Throws db::Error when the transaction itself fails
// (nothing written).
ResultadoImportacaoPrecos ImportarPrecos(db::Table& produtos, const QList<LinhaPreco>& linhas, ModeloPreco modelo,
                                         const std::function<void(int atual, int total)>& progresso = {});

inline const QString MensagemImportacaoPrecos = QStringLiteral("Processo realizado com sucesso");
// The end of an import: the message above, the counts and the refused rows.
QString MensagemResultadoPrecos(const ResultadoImportacaoPrecos& r);

}
