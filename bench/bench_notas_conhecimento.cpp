// The carried NF-e of a freight document corrected as the clerk does it in
// the document window: a document of 50 NF-e priced by weight, in 12
// instalments, among 500 other documents. What is measured is a whole
// change as the clerk makes it, so that builds that post at different
// moments (as each row is left, or once as the grid is left) compare on
// the same work: one row's weight, or value, typed over, the row left for
// the next one and the grid left (BM_LinhaPesoESaida, BM_LinhaValorESaida),
// and ten rows so corrected before the grid is left (BM_DezLinhasPesoESaida,
// BM_DezLinhasValorESaida). BM_Lancamento is the document's posting alone.
// Measured on SQLite and, when the test settings name a server, on
// Firebird; compared across builds with bench/compare-builds.sh (real time
// is the measure that counts the server's work).
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"
#include "receivables/TabelasReceber.h"
#include "registrations/TabelasICMS.h"
#include "sales/FreightPosting.h"
#include "sales/TabelasVendas.h"
#include "sales/UVendas2.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kOutros = 500;
constexpr int kNotas = 50;
const QString kDocumento = QStringLiteral("01000");

QString chave(int i) { return QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')); }

// An NF-e access key of model 55 with its check digit.
QString chaveNFe(int documento, int numero)
{
    QString k = QStringLiteral("3526011234567800019955001") + QStringLiteral("%1").arg(documento * 100 + numero, 9, 10, QLatin1Char('0'))
        + QStringLiteral("100000000");
    int soma = 0, peso = 2;
    for (int i = k.size() - 1; i >= 0; --i) {
        soma += k.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return k + QString::number(r < 2 ? 0 : 11 - r);
}

// The messages the postings have for the clerk (the NF-e keys that do not
// all fit the search field) are answered as he answers them.
class Respostas : public ui::Responder {
public:
    ui::Resposta responder(const ui::Pergunta&) override { return {ui::Botao::OK, {}}; }
};

void documento(db::Database& d, const QString& k, int notas)
{
    const db::Backend b = d.backend();
    const QVariant hoje = db::sql::toDb(b, db::FieldType::DateTime, QDateTime(QDate::currentDate(), QTime(0, 0)));
    db::sql::exec(d,
                  QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Remetente, FretePorConta, TpRecebimento, "
                                 "UF, Emissao, ICMS, Outros, ValorNF, ER, Impresso, Devolucao) VALUES (?, ?, '00007', "
                                 "'00007', 'Remetente', '12', 'T', ?, 12, 0.40, 0, 'F', 'F', 'F')"),
                  {k, k, hoje});
    db::sql::exec(d,
                  QStringLiteral("INSERT INTO Estoque (Chave1, Tipo, Produto, Quantidade, PCadastro, Semana, Unidade, "
                                 "Cancelado, Data) VALUES (?, 'Saída2', 'S1', -1, ?, 0, 1, 'F', ?)"),
                  {k, db::sql::toDb(b, db::FieldType::Money, qlonglong(Currency::fromCents(40).raw())), hoje});
    for (int n = 1; n <= notas; ++n)
        db::sql::exec(d,
                      QStringLiteral("INSERT INTO NFVenda (Chave, NF, Peso, Valor, UFEmitente, CNPJEmitente) "
                                     "VALUES (?, ?, 100, ?, 'SP', '12345678000195')"),
                      {k, chaveNFe(k.toInt(), n), db::sql::toDb(b, db::FieldType::Money, qlonglong(Currency::fromInt(1000).raw()))});
    sales::GravarLancamento(d, k);
}

void gerar(db::Database& d)
{
    db::Transaction t(d);
    db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, UF) VALUES ('TRANSPORTES', 'SP')"));
    db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, UF, Portador) VALUES ('00007', 'CLIENTE', 'SP', '03')"));
    db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('S1', 'Frete', 'T')"));
    db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('03', 'COBRANCA')"));
    db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01, Prazo02, Prazo03, Prazo04, "
                                    "Prazo05, Prazo06, Prazo07, Prazo08, Prazo09, Prazo10, Prazo11, Prazo12) "
                                    "VALUES ('12', 'DOZE VEZES', 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360)"));
    for (int i = 1; i <= kOutros; ++i) documento(d, chave(i), 2);
    documento(d, kDocumento, kNotas);
    t.commit();
}

// The window on the document, its NF-e grid entered.
std::unique_ptr<TFVendas2> janela(db::Database& d)
{
    auto w = std::make_unique<TFVendas2>(d);
    if (!w->TVendas.Locate(QStringLiteral("Chave"), kDocumento)) return nullptr;
    w->AfterScroll();
    return w;
}

// The grid's columns a correction types into.
constexpr int kPeso = 1;
constexpr int kValor = 2;

// Row `linha`'s weight or value typed over (one figure or the other every
// other pass) and the row left for the next one.
void corrigir(TFVendas2& w, int coluna, int linha, int vez)
{
    ui::GradeEdicao& g = *w.DBGNotas();
    g.setCurrentIndex(g.model()->index(linha, coluna));
    const bool par = vez % 2 == 0;
    g.Digitar(linha, coluna,
              coluna == kPeso ? (par ? QStringLiteral("101") : QStringLiteral("100"))
                              : (par ? QStringLiteral("1001,00") : QStringLiteral("1000,00")));
    g.setCurrentIndex(g.model()->index(linha + 1, coluna));
}

// `linhas` rows corrected, then the grid left, once per iteration; each
// row is corrected again every tenth iteration with the other figure.
template <int Coluna, int Linhas>
void corrigirESair(benchmark::State& st, db::Database** banco)
{
    Respostas r;
    ui::Responder* anterior = ui::InstalarResponder(&r);
    auto w = janela(**banco);
    if (!w) st.SkipWithError("documento não encontrado");
    int vez = 0;
    for (auto _ : st) {
        for (int i = 0; i < Linhas; ++i) {
            const int n = vez * Linhas + i;
            corrigir(*w, Coluna, n % 10, n / 10);
        }
        w->DBGNotasExit();
        ++vez;
    }
    w.reset();
    ui::InstalarResponder(anterior);
}

// The posting itself, as each corrected row runs it: the stored document
// posted again with its stock row and 12 instalments.
void BM_Lancamento(benchmark::State& st, db::Database** banco)
{
    for (auto _ : st) sales::GravarLancamento(**banco, kDocumento);
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    registrations::DeclararTabelasICMS();
    db::Database* sqlite = nullptr;
    db::Database* firebird = nullptr;
    const benchbancos::Medidas medidas = {{"BM_LinhaPesoESaida", corrigirESair<kPeso, 1>},
                                          {"BM_LinhaValorESaida", corrigirESair<kValor, 1>},
                                          {"BM_DezLinhasPesoESaida", corrigirESair<kPeso, 10>},
                                          {"BM_DezLinhasValorESaida", corrigirESair<kValor, 10>},
                                          {"BM_Lancamento", BM_Lancamento}};
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchNotasConhecimento"), QStringLiteral("notas.db"),
                               QStringLiteral("notas"), &sqlite, &firebird, benchbancos::Gerando(gerar),
                               benchbancos::Registrando(medidas, benchbancos::Iteracoes(40))},
                              nullptr);
}
