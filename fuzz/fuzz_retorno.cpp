// Bank return files run as the clerk runs them (the receivables and the
// contracts windows' "Retorno"), on an in-memory database holding the
// collection accounts of every reading (CNAB 400 and 240, each bank) and a
// few open titles. Each input is offered to every account and window: the
// header check turns most away, the others are read, matched and applied.
// Rule checked besides the sanitizers: a run that does not end in the
// success message has written nothing.
#include "ApoioFuzz.h"
#include "bankcollection/Retorno.h"
#include "bankcollection/RetornoCobrancaBanco.h"
#include "bankcollection/TabelasCobranca.h"
#include "core/Direitos.h"
#include "core/InsercaoComChave.h"
#include "core/JanelasAbertas.h"
#include "core/Perfil.h"
#include "core/Tabelas.h"
#include "core/USenha.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Database.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QLineEdit>
#include <memory>

namespace {

// Answers every box with its first button (Sim: a file processed before is
// processed again) and keeps the last text.
class RespostasFuzz : public ui::Responder {
public:
    ui::Resposta responder(const ui::Pergunta& p) override
    {
        // Each box overwrites the one before, so after a run this holds the text of its last box,
        // which decides whether the run counts as applied.
        ultimo = p.texto;
        // A box that lists no buttons is answered with OK; the second part of the answer stays
        // empty.
        return {p.botoes.isEmpty() ? ui::Botao::OK : p.botoes.first(), {}};
    }
    QString ultimo;
};

// Stands in for the window that starts a return: no parent widget, an empty view and refreshes
// that do nothing. Only tipo varies, and it must be set before Executar.
class JanelaFuzz : public receivables::JanelaCobrancaAutomatica {
public:
    receivables::JanelaCobranca Tipo() const override { return tipo; }
    QWidget* Pai() override { return nullptr; }
    void MostrarEmAberto() override {}
    receivables::VisaoCobranca Visao() const override { return {}; }
    void Recarregar() override {}
    receivables::JanelaCobranca tipo = receivables::JanelaCobranca::Receber;
};

// What all inputs share. It is allocated once and never deleted, so the pointers handed out to its
// responder and login form stay valid for the whole run.
struct Ambiente {
    db::Database banco{QStringLiteral("FuzzRetorno")};
    RespostasFuzz respostas;
    std::unique_ptr<TFSenha> senha;
    QString saida, entrada;
};
// Null until LLVMFuzzerInitialize fills it; the helpers below use it unchecked.
Ambiente* g = nullptr;

QVariant dataFuzz(int a, int m, int d) { return db::sql::toDb(g->banco.backend(), db::FieldType::Date, QDate(a, m, d)); }
QVariant dinheiroFuzz(double v)
{
    // The amount is brought to the canonical money form first, then to the form the connection's
    // backend takes.
    return db::sql::toDb(g->banco.backend(), db::FieldType::Money, db::sql::canonical(db::FieldType::Money, v));
}

void executarFuzz(const QString& sql, const QVariantList& v = {}) { db::sql::exec(g->banco, sql, v); }

// The open titles the seed files name (nosso número, document, amount) on
// the accounts of the readings, as the bank-return tests hold them.
void titulosFuzz()
{
    // These are the four tables escritasFuzz counts, so emptying them brings its count back to 0;
    // the accounts and clients stay.
    for (const char* t : {"CAReceber", "Contratos", "Caixa", "RetornosProcessados"})
        executarFuzz(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    struct T { const char* op; const char* doc; const char* nn; double valor; };
    // op is the account the title belongs to (its Portador) and must be one inserted at start-up.
    // Each account in kContasFuzz has at least one title.
    const T titulos[] = {
        {"05", "A-11", "000000116", 40}, {"05", "A-541", "000005410", 105}, {"06", "1001", "00000000001", 100},
        {"07", "7001", "1234567", 50},   {"08", "DOC-1", "12345678", 103.50}, {"09", "9001", "1", 10},
        {"10", "1", "1", 1},             {"11", "2", "2", 2},                 {"12", "3", "3", 3},
        {"14", "4", "4", 4},
    };
    for (const T& t : titulos) {
        // Cobranca is filled while Recebimento and Documento2 are left out: escritasFuzz takes the
        // opposite of any of these as a write, so a title seeded otherwise would make every
        // refused run fail.
        core::InserirComChave(g->banco, QStringLiteral("CAReceber"),
                              {QStringLiteral("Chave"), QStringLiteral("Cliente"), QStringLiteral("Documento"),
                               QStringLiteral("NossoNumero"), QStringLiteral("Emissao"), QStringLiteral("Vencimento"),
                               QStringLiteral("Valor"), QStringLiteral("Valor2"), QStringLiteral("Portador"),
                               QStringLiteral("Cobranca")},
                              {QStringLiteral("000123"), QStringLiteral("00001"), QString::fromLatin1(t.doc),
                               QString::fromLatin1(t.nn), dataFuzz(2013, 1, 2), dataFuzz(2013, 5, 10),
                               dinheiroFuzz(t.valor), dinheiroFuzz(t.valor), QString::fromLatin1(t.op),
                               dataFuzz(2013, 1, 3)},
                              QStringLiteral("Chave2"));
        // The same titles again for the contracts window, under the other client.
        core::InserirComChave(g->banco, QStringLiteral("Contratos"),
                              {QStringLiteral("Chave"), QStringLiteral("Cliente"), QStringLiteral("Documento"),
                               QStringLiteral("NossoNumero"), QStringLiteral("Emissao"), QStringLiteral("Vencimento"),
                               QStringLiteral("Valor"), QStringLiteral("Portador"), QStringLiteral("Cobranca")},
                              {QStringLiteral("00042"), QStringLiteral("00002"), QString::fromLatin1(t.doc),
                               QString::fromLatin1(t.nn), dataFuzz(2013, 1, 2), dataFuzz(2013, 5, 10),
                               dinheiroFuzz(t.valor), QString::fromLatin1(t.op), dataFuzz(2013, 1, 3)},
                              QStringLiteral("Chave2"));
    }
}

qint64 contarFuzz(const QString& sql)
{
    db::sql::Statement q = db::sql::exec(g->banco, sql);
    return q->next() ? q->value(0).toLongLong() : 0;
}

// Rows a run writes: cash rows, processed files, titles settled or changed.
qint64 escritasFuzz()
{
    // The caller only asks whether the sum is 0. One title settled with one cash row and one
    // processed file gives 3. Any condition added here must be false for the rows titulosFuzz
    // inserts.
    return contarFuzz(QStringLiteral("SELECT COUNT(*) FROM Caixa")) +
           contarFuzz(QStringLiteral("SELECT COUNT(*) FROM RetornosProcessados")) +
           contarFuzz(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Recebimento IS NOT NULL OR "
                                     "Documento2 IS NOT NULL OR Cobranca IS NULL")) +
           contarFuzz(QStringLiteral("SELECT COUNT(*) FROM Contratos WHERE Recebimento IS NOT NULL OR Cobranca IS NULL"));
}

// Each input runs once per account and window: 9 accounts by 2 windows, 18 runs.
const char* const kContasFuzz[] = {"05", "06", "07", "08", "09", "10", "11", "12", "14"};

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    apoiofuzz::IniciarAplicacao();
    g = new Ambiente;
    db::ConnectionParams p;
    p.backend = db::Backend::SQLite;
    // The database is a file in the run's temporary folder.
    p.location = QDir(apoiofuzz::Pasta()).filePath(QStringLiteral("retorno.db"));
    g->banco.configure(p);
    QString erro;
    if (!g->banco.open(&erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        std::abort();
    }
    // All modules declare their tables before CriarTabelas, and the inserts further down need
    // those tables to exist.
    core::DeclararTabelas();
    for (auto f : {receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas,
                   stock::DeclararTabelas, bankcollection::DeclararTabelas})
        f();
    core::CriarTabelas(g->banco);
    perfil::Iniciar(0);
    // Every right asked for, whatever its name, is answered with "T".
    direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
    // The login form is a widget, so the application must already be running. It supplies the user
    // name FUZZ and is registered by a plain pointer, while g keeps ownership.
    g->senha = std::make_unique<TFSenha>();
    g->senha->ENome()->setText(QStringLiteral("FUZZ"));
    janelas::Lembrar(QStringLiteral("TFSenha"), g->senha.get());
    ui::InstalarResponder(&g->respostas);
    // Columns and values pair up by position, so both lists grow in the same order. For "06",
    // Convenio plus the two fixed columns gives three names, three values and "?,?,?".
    const auto conta = [](const char* op, const char* descricao, QStringList colunas = {}, QVariantList valores = {}) {
        colunas << QStringLiteral("Operacao") << QStringLiteral("Descricao");
        valores << QString::fromLatin1(op) << QString::fromUtf8(descricao);
        QStringList marcas;
        for (qsizetype i = 0; i < colunas.size(); ++i) marcas << QStringLiteral("?");
        executarFuzz(QStringLiteral("INSERT INTO Operacoes (%1) VALUES (%2)").arg(colunas.join(u','), marcas.join(u',')),
                     valores);
    };
    // Accounts 05 to 08 leave LayoutCobranca unset; 09 to 14 set it to CNAB240.
    conta("05", "Banco Itaú S.A.", {"Agencia", "CC", "DGCC"}, {"0730", "03511", "0"});
    conta("06", "Bradesco", {"Convenio"}, {"4540691"});
    conta("07", "Santander", {"Agencia", "CC"}, {"0730", "3511"});
    conta("08", "Banco do Brasil", {"Agencia", "DGAgencia", "CC", "DGCC"}, {"1234", "5", "5432", "1"});
    conta("09", "Santander", {"LayoutCobranca"}, {"CNAB240"});
    conta("10", "Sicoob", {"LayoutCobranca", "Agencia", "CC", "DGCC"}, {"CNAB240", "3039", "48981", "6"});
    conta("11", "Sicredi", {"LayoutCobranca", "Agencia", "CC"}, {"CNAB240", "0039", "41468"});
    conta("12", "Banco BTG Pactual", {"LayoutCobranca", "Agencia", "CC"}, {"CNAB240", "0001", "110098-3"});
    conta("14", "HSBC", {"LayoutCobranca"}, {"CNAB240"});
    executarFuzz(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, PlanoContas) VALUES (?, ?, ?)"),
                 {QStringLiteral("00001"), QStringLiteral("Cliente Um"), QStringLiteral("1.01.003")});
    // The apostrophe in the name would break any SQL text that pasted it in unescaped.
    executarFuzz(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome) VALUES (?, ?)"),
                 {QStringLiteral("00002"), QStringLiteral("Cliente D'Ávila")});
    g->saida = QDir(apoiofuzz::Pasta()).filePath(QStringLiteral("saida"));
    g->entrada = QDir(apoiofuzz::Pasta()).filePath(QStringLiteral("entrada"));
    QDir().mkpath(g->saida);
    QDir().mkpath(g->entrada);
    // The first run needs the titles in place, since later seeding happens only after an applied
    // run.
    titulosFuzz();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QString arquivo = apoiofuzz::Gravar(QStringLiteral("entrada/retorno.ret"), dados, tamanho);
    for (const char* op : kContasFuzz) {
        for (auto tipo : {receivables::JanelaCobranca::Receber, receivables::JanelaCobranca::Contratos}) {
            RetornoCobrancaBanco r(g->banco, [] { return g->saida; }, [] { return g->entrada; });
            // A fixed day makes an input give the same result whenever it is replayed.
            r.hoje = [] { return QDate(2026, 12, 14); };
            r.escolherConta = [op](QWidget*) { return std::optional<QString>(QString::fromLatin1(op)); };
            r.escolherArquivo = [&](QWidget*, const QString&) { return arquivo; };
            JanelaFuzz janela;
            janela.tipo = tipo;
            // Without this, a run that shows no box would be judged by the previous run's message.
            g->respostas.ultimo.clear();
            r.Executar(janela);
            // The second text is matched by its beginning only, so whatever follows it may vary.
            // Such a run also counts as applied and may have written rows.
            const bool aplicado = g->respostas.ultimo == retorno::MensagemSucesso
                || g->respostas.ultimo.startsWith(retorno::InicioMensagemNaoAplicados);
            // A total is enough, with no count taken beforehand, because every run starts from the
            // freshly seeded state.
            if (!aplicado && escritasFuzz() != 0) apoiofuzz::Violacao("retorno recusado gravou linhas");
            // A run that was not applied has just been shown to have a count of 0, so only an
            // applied one is undone. The next account or window then finds its titles open and no
            // file recorded as processed.
            if (aplicado) {
                titulosFuzz();
                // Files left in the output folder would otherwise carry over into the next run.
                QDir(g->saida).removeRecursively();
                QDir().mkpath(g->saida);
            }
        }
    }
    return 0;
}
