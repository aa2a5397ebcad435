// Every path that writes a freight document's NF-e rows, instalments, stock
// row or amounts, on a document in each of its states, on every back-end.
// A document whose CT-e was authorised or sent keeps its figures; a
// document dated before today is changed only with the right to edit past
// documents; a document whose instalments are at the bank or settled is not
// re-priced. Each refusal says why and writes nothing; the same paths on an
// open document (and on its neighbours: printed on paper, CT-e rejected)
// write. The table is printed as it comes out ("TABELA ...").
#include "BancoVendas.h"

#include "core/Comandos.h"
#include "core/Rotinas.h"
#include "platform/db/Table.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/DocumentoFrete.h"
#include "sales/FreightPosting.h"
#include "sales/NotasConhecimento.h"
#include "sales/Partes.h"

#include <QDate>
#include <cstdio>
#include <functional>
#include <memory>

namespace conhecimentofechado {

// The key of the one document each case works on. Cases insert it, use it and delete it again, so
// the states can update Vendas with no WHERE clause. It also serves as the document's number in
// the numbering test, where a document not yet numbered shows its key.
const QString kDoc = QStringLiteral("00001");

// An NF-e access key of model 55 with its check digit.
QString chaveNFe(int numero)
{
    // 25 fixed digits, the number padded with zeros to nine, and nine more fixed digits make the
    // 43 that come before the check digit; `chaveNFe(2)` carries 000000002 in the middle. A
    // `numero` of more than nine digits would not be cut but would lengthen the key. Calling this
    // again with the same number gives the same key, which is how naNota finds a row that nota()
    // inserted.
    const QString k = QStringLiteral("3526011234567800019955001") + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0'))
        + QStringLiteral("100000000");
    return k + Modulo11(k);
}

// The states a stored document can be in, set on the document by SQL.
struct Estado {
    // The name is more than a label: the tests look results up by it, skip states by it and pick
    // the expected message by it. A renamed state has to be renamed in those places too.
    const char* nome;
    // Runs after documento() has stored and priced the document, so a state may change rows that
    // the posting created, such as the instalments. `class Fixture` declares the type ahead of its
    // definition below.
    std::function<void(class Fixture&)> aplicar;
};

// The outcome of one path on one state: what was written and what the clerk read.
struct Desfecho {
    // Set by comparing the tables before and after the path, not by the path's return value, so a
    // refusal that left even one selected column changed still counts as written.
    bool gravou = false;
    QStringList mensagens;
    // Gives "gravado", "gravado: message", "recusado: message" or "nada". A write takes precedence
    // over the messages, so a test that expects exactly "gravado" also proves that the clerk was
    // told nothing, and one that expects "nada" proves that the path neither wrote nor spoke.
    QString texto() const
    {
        const QString tipo = gravou ? QStringLiteral("gravado") : mensagens.isEmpty() ? QStringLiteral("nada")
                                                                                      : QStringLiteral("recusado");
        return mensagens.isEmpty() ? tipo : tipo + QStringLiteral(": ") + mensagens.join(QStringLiteral(" / "));
    }
};

// What a state may do to the database under test, free of the back-end's type. ConhecimentoFechado
// is a template with a separate class for each back-end; through this base one list of states
// serves them all.
class Fixture {
public:
    virtual ~Fixture() = default;
    virtual db::Database& banco() = 0;
    // The default for `v` belongs to this declaration. The states call through `Fixture&`, so they
    // may leave it out, though the override in the template does not repeat it.
    virtual void sql(const QString& s, const QVariantList& v = {}) = 0;
    virtual void semDireito(const QString& coluna) = 0;
    // Binds midnight of the day in the form the current back-end takes for a DateTime column such
    // as Emissao; dia() does the same for a Date column such as Cobranca. The conversion depends
    // on the back-end and on the field type, so a state must use the one that matches its column.
    QVariant data(const QDate& dia) { return db::sql::toDb(banco().backend(), db::FieldType::DateTime, QDateTime(dia, QTime(0, 0))); }
    QVariant dia(const QDate& dia) { return db::sql::toDb(banco().backend(), db::FieldType::Date, dia); }
};

// Datasets as a window holds them over the document: the document on its
// row, its NF-e rows, stock row and instalments as its details.
struct Janela {
    // Opens the master first and places it on the document, then links, filters and orders the
    // details before opening them, so that they open on this document's rows. A missing document
    // throws here rather than letting a path run over empty details.
    explicit Janela(db::Database& d)
        : vendas(d, QStringLiteral("Vendas")), notas(d), estoque(d, QStringLiteral("Estoque")), parcelas(d)
    {
        vendas.Open();
        if (!vendas.Locate(QStringLiteral("Chave"), kDoc)) throw db::Error(QStringLiteral("documento de teste ausente"));
        notas.SetIndexFieldNames(QStringLiteral("Chave;Chave2"));
        notas.SetMaster(&vendas, {{QStringLiteral("Chave"), QStringLiteral("Chave")}});
        estoque.SetFilter({{QStringLiteral("Tipo"), db::Op::Eq, QStringLiteral("Saída2")}});
        // The stock row holds the document's key in Chave1, not in Chave as the NF-e rows and
        // instalments do, hence the different pair of names here and in SetParent.
        estoque.SetMaster(&vendas, {{QStringLiteral("Chave"), QStringLiteral("Chave1")}});
        estoque.SetParent(sales::PaiDoConhecimento(d, QStringLiteral("Chave1")));
        parcelas.SetFilter({{QStringLiteral("Criador"), db::Op::Eq, QStringLiteral("V")}});
        parcelas.SetIndexFieldNames(QStringLiteral("Chave;Documento"));
        parcelas.SetMaster(&vendas, {{QStringLiteral("Chave"), QStringLiteral("Chave")}});
        // The base is read once from the stored document and captured by value. The function
        // handed to the instalment rules outlives this constructor, so it must not refer to the
        // local, and it keeps returning the stored figure while a path edits the datasets.
        const Currency base = sales::MostradoDe(d, kDoc).base;
        sales::RegrasParcelasDoConhecimento(d, parcelas, vendas, [base] { return base; });
        notas.Open();
        estoque.Open();
        parcelas.Open();
    }
    // The details hold a pointer to `vendas`, so it is declared first: members are destroyed in
    // reverse order and the master outlives them. For the same reason a Janela is passed by
    // reference; a copy's details would still point at the first one's master.
    db::Table vendas;
    sales::TabelaNotasConhecimento notas;
    db::Table estoque;
    car::TabelaTitulos parcelas;
};

// One way of changing the document. A path reports nothing itself: a refusal reaches rodar() as an
// exception or as the text of a dialog, and a write shows in the tables. It gets the database as
// well as the window because some paths call a routine by key and leave the datasets alone.
struct Caminho {
    const char* nome;
    std::function<void(db::Database&, Janela&)> fazer;
};

// The common fixture: registers, a priced document, a snapshot of its rows and the run of one
// case. Members inherited from `NosBancos<B>` need `this->` or a qualified name, because that base
// depends on the template parameter.
template <class B>
class ConhecimentoFechado : public NosBancos<B>, public Fixture {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        // A skip or a fatal failure in the base's SetUp returns only from that function. Without
        // this check the inserts below would run against a database that may not be ready.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        auto ins = [this](const char* t, const QVariantMap& v) { this->inserir(QString::fromLatin1(t), v); };
        // CTE is the company's counter and holds the last number taken: from 200 the next document
        // becomes 000201.
        ins("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE"}, {"UF", "SP"}, {"CTE", 200}});
        ins("Cad_Clientes", {{"Cliente", "00007"}, {"Nome", "CLIENTE SETE"}, {"UF", "SP"}, {"Portador", "03"}});
        ins("Cad_Clientes", {{"Cliente", "00008"}, {"Nome", "CLIENTE OITO"}, {"UF", "SP"}, {"Portador", "03"}});
        // Three terms, hence three instalments, numbered 000123P1/3 to 000123P3/3 on the test
        // document. The states and paths find them by these numbers, so a change in the count of
        // terms breaks them.
        ins("Cad_Faturadores", {{"Faturador", "03"}, {"Descricao", "30/60/90"}, {"Prazo01", 30.0}, {"Prazo02", 60.0},
                                {"Prazo03", 90.0}});
        ins("Cad_Produtos", {{"Produto", "S1"}, {"Descricao", "Frete"}, {"Servico", "T"}});
    }

public:
    db::Database& banco() override { return this->d; }
    void sql(const QString& s, const QVariantList& v) override { this->exec(s, v); }
    // The base has a list with the same name as this method, so the list must be qualified to be
    // reached. rodar() clears it after the case.
    void semDireito(const QString& coluna) override { this->NosBancos<B>::semDireito << coluna; }

    // Freight by weight: 3.500 kg at 0,40 and 0,40 of other costs, 0,3 %
    // ad valorem on 15.000,00 of goods, ICMS 12 %, three instalments.
    void documento()
    {
        // Inserts the bare rows and lets GravarLancamento work out the amounts and create the
        // instalments, which are inserted nowhere else here. The two NF-e give 2000 + 1500 = 3500
        // kg and 10000 + 5000 = 15000 of goods, so freight by weight is 3500 x 0.40 = 1400.00 and
        // ad valorem 0.3 % of 15000 = 45.00. The posting comes last because it needs the stock row
        // and both NF-e.
        this->exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Remetente, FretePorConta, TpRecebimento, "
                                  "UF, Emissao, ICMS, AdValorem, Outros, ValorNF, ER, Impresso, Devolucao, Observacoes) "
                                  "VALUES (?, '000123', '00007', '00007', 'Remetente', '03', 'T', ?, 12, 0.3, 0.40, 0, "
                                  "'F', 'F', 'F', 'inicial')"),
                   {kDoc, data(QDate::currentDate())});
        this->exec(QStringLiteral("INSERT INTO Estoque (Chave1, Tipo, Produto, Quantidade, PCadastro, Semana, Unidade, "
                                  "Cancelado) VALUES (?, 'Saída2', 'S1', -1, 0.40, 0, 7, 'F')"),
                   {kDoc});
        nota(1, 2000, 10000);
        nota(2, 1500, 5000);
        sales::GravarLancamento(this->d, kDoc);
    }
    // Writes the row by plain SQL, past the NF-e dataset and its rules, so nothing is refused or
    // re-priced at this point. The caller has to post the document afterwards.
    void nota(int numero, double peso, double valor)
    {
        this->exec(QStringLiteral("INSERT INTO NFVenda (Chave, NF, Peso, Valor, UFEmitente, CNPJEmitente) "
                                  "VALUES (?, ?, ?, ?, 'SP', '12345678000195')"),
                   {kDoc, chaveNFe(numero), peso, valor});
    }
    // The rows as text, each query in a fixed order so that two snapshots can be compared as
    // lists. What is not selected is not seen: PP of an instalment and Cancelado of the document
    // are missing, so a new path must move at least one of these columns or it will be reported as
    // not having written.
    QStringList retrato()
    {
        return RetratoDasLinhas(
            this->d,
            {"SELECT Chave, Documento, ValorNF, Pedido, FretePeso, ICMSubstValor, Outros, Observacoes, TpRecebimento, "
             "Emissao, ER, Impresso, Selo, Cliente, Remetente, Cosignatario, Redespacho, FretePorConta FROM Vendas "
             "ORDER BY Chave",
             "SELECT Chave2, NF, Peso, Valor, UFEmitente, CNPJEmitente, InscricaoEmitente FROM NFVenda ORDER BY Chave2",
             "SELECT Chave2, Chave1, Preco, Semana, PCadastro, CCadastro, Unidade, Responsavel, Hora, Cliente FROM Estoque "
             "ORDER BY Chave2",
             "SELECT Chave2, Documento, Valor, Vencimento, Cheque, Cancelado, NossoNumero, Cliente FROM CAReceber "
             "ORDER BY Chave2"});
    }

    // Runs one path on a fresh document in the given state and puts the tables back to empty. The
    // first snapshot is taken after the state is applied, otherwise the state's own UPDATE would
    // be counted as a write by the path.
    Desfecho rodar(const Estado& e, const Caminho& c)
    {
        documento();
        e.aplicar(*this);
        const QStringList antes = retrato();
        Desfecho r;
        {
            RespostasRoteirizadas respostas;
            // Answers yes to the questions no script foresees, so that a confirmation does not end
            // a path before the rule under test is reached.
            respostas.padrao(ui::Botao::Sim);
            try {
                // Opened after the state is set, so the datasets read the rows as the state left
                // them. The window is gone before the second snapshot, which therefore shows what
                // reached the tables and not edits pending in a dataset.
                Janela j(this->d);
                c.fazer(this->d, j);
            } catch (const ErroComMensagem& erro) {
                r.mensagens << erro.mensagem();
            }
            // Dialog texts first, then the exception's message: the exception ended the path, so
            // this is the order in which the clerk would have read them.
            r.mensagens = respostas.textos() + r.mensagens;
        }
        r.gravou = retrato() != antes;
        // The next case starts from nothing.
        for (const char* t : {"Vendas", "NFVenda", "Estoque", "CAReceber"})
            this->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // The right taken away by a state is kept in the fixture, not in the tables, so deleting
        // the rows does not give it back. Left in place, it would make the cases after it be
        // refused for the wrong reason.
        this->NosBancos<B>::semDireito.clear();
        return r;
    }
};
// Instantiates the tests below once for each type in `Bancos`; inside them `TypeParam` is the
// back-end's type.
TYPED_TEST_SUITE(ConhecimentoFechado, Bancos);

// Just the beginning of the message: the test looks for it within the text, so what follows may
// differ from one path to another.
const QString kSemPermissao = QStringLiteral("Desculpe, você não tem permissão");

// The states in the order in which the tables print them, built on the first call. The updates
// have no WHERE because the document is the single one in its table while a case runs.
const QList<Estado>& estados()
{
    static const QList<Estado> e = {
        {"aberto", [](Fixture&) {}},
        {"impresso em papel", [](Fixture& f) { f.sql(QStringLiteral("UPDATE Vendas SET ER = 'T'")); }},
        {"CT-e rejeitado",
         [](Fixture& f) { f.sql(QStringLiteral("UPDATE Vendas SET ER = 'T', Selo = 'Não aprovada'")); }},
        {"CT-e autorizado",
         [](Fixture& f) {
             // Authorised differs from rejected in that Selo holds a number instead of a word, a
             // receipt is present and the document is marked as printed.
             f.sql(QStringLiteral("UPDATE Vendas SET ER = 'T', Impresso = 'T', Selo = '135260000012345', "
                                  "ReciboNfe = '351000000054321', DataHoraNfe = '01/03/2026 10:00'"));
         }},
        {"CT-e enviado",
         [](Fixture& f) {
             // Sent and still unanswered: the receipt is there, but Selo says 'Pendente' and
             // Impresso stays as documento() left it.
             f.sql(QStringLiteral("UPDATE Vendas SET ER = 'T', Selo = 'Pendente', ReciboNfe = '351000000054321'"));
         }},
        {"ontem, sem direito",
         [](Fixture& f) {
             // Both halves are needed for this refusal: the document dated before today and the
             // right withdrawn. The date is counted back from the current day, so the state holds
             // whenever the tests run.
             f.sql(QStringLiteral("UPDATE Vendas SET Emissao = ?"), {f.data(QDate::currentDate().addDays(-1))});
             f.semDireito(direitos::Coluna(Direito::Cancelar));
         }},
        {"título no banco",
         [](Fixture& f) {
             // Just the first of the three instalments goes to the bank. The instalment paths work
             // on the third, which stays free and is written, while a path that re-prices the
             // document would redo the whole set and is refused with the first one named.
             f.sql(QStringLiteral("UPDATE CAReceber SET NossoNumero = '0001234', Cobranca = ? WHERE Documento = '000123P1/3'"),
                   {f.dia(QDate::currentDate())});
         }},
    };
    return e;
}

// The row of the NF-e dataset holding NF-e `numero`.
void naNota(Janela& j, int numero)
{
    // Throws when the row is missing, because the path would otherwise edit or delete whatever row
    // the dataset happened to stand on and still look like a valid case.
    if (!j.notas.Locate(QStringLiteral("NF"), chaveNFe(numero))) throw db::Error(QStringLiteral("NF-e de teste ausente"));
}
void naParcela(Janela& j, const char* documento)
{
    if (!j.parcelas.Locate(QStringLiteral("Documento"), QString::fromLatin1(documento)))
        throw db::Error(QStringLiteral("parcela de teste ausente"));
}

// The paths in groups: the NF-e rows, the instalments, the stock row posted by itself, the
// window's save, and the two routines called by key. A path added here also needs a place in one
// of the lists for "título no banco" in CadaCaminhoEmCadaEstado, or its result in that state goes
// unchecked.
const QList<Caminho>& caminhos()
{
    static const QList<Caminho> c = {
        {"NF-e incluída",
         [](db::Database&, Janela& j) {
             // A third NF-e brings the document from 3500 to 4000 kg and from 15000 to 17000 of
             // goods, so both the freight by weight and the ad valorem move.
             j.notas.Insert();
             j.notas.FieldByName(QStringLiteral("NF")).SetAsString(chaveNFe(3));
             j.notas.FieldByName(QStringLiteral("Peso")).SetAsFloat(500);
             j.notas.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromInt(2000));
             j.notas.Post();
         }},
        {"NF-e: peso corrigido",
         [](db::Database&, Janela& j) {
             naNota(j, 2);
             j.notas.Edit();
             // From 1500 to 500 kg: the total falls from 3500 to 2500 kg, and the instalments have
             // to follow.
             j.notas.FieldByName(QStringLiteral("Peso")).SetAsFloat(500);
             j.notas.Post();
         }},
        {"NF-e: valor corrigido",
         [](db::Database&, Janela& j) {
             naNota(j, 2);
             j.notas.Edit();
             j.notas.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromInt(7000));
             j.notas.Post();
         }},
        {"NF-e: inscrição corrigida",
         [](db::Database&, Janela& j) {
             naNota(j, 2);
             j.notas.Edit();
             // A change that touches no amount. It is refused once the CT-e is authorised or sent,
             // yet written with an instalment at the bank, which separates the two rules.
             j.notas.FieldByName(QStringLiteral("InscricaoEmitente")).SetAsString(QStringLiteral("110042490114"));
             j.notas.Post();
         }},
        {"NF-e excluída",
         [](db::Database&, Janela& j) {
             naNota(j, 2);
             j.notas.Delete();
         }},
        {"NF-e excluídas até a última",
         [](db::Database&, Janela& j) {
             // Starts again from the first row on each pass, since a deletion changes what the
             // dataset holds. A refused Delete returns false and leaves the row there, so without
             // the break the loop would never end; it would also repeat the refusal, which the
             // test requires to be said once.
             while (!j.notas.IsEmpty()) {
                 j.notas.First();
                 if (!j.notas.Delete()) break;
             }
         }},
        {"parcela: vencimento alterado",
         [](db::Database&, Janela& j) {
             naParcela(j, "000123P3/3");
             j.parcelas.Edit();
             // Edit can be refused without an exception, leaving the dataset in its former state.
             // The path then stops, as there is no open edit to set fields on; the reason has
             // already been shown and is picked up from the dialog texts.
             if (j.parcelas.state() != db::State::Edit) return;
             j.parcelas.FieldByName(QStringLiteral("Vencimento"))
                 .SetAsDate(j.parcelas.FieldByName(QStringLiteral("Vencimento")).AsDate().addDays(5));
             j.parcelas.Post();
         }},
        {"parcela: valor alterado",
         [](db::Database&, Janela& j) {
             naParcela(j, "000123P3/3");
             j.parcelas.Edit();
             if (j.parcelas.state() != db::State::Edit) return;
             j.parcelas.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromInt(400));
             j.parcelas.Post();
         }},
        {"parcela: boleto (PP) e cheque",
         [](db::Database&, Janela& j) {
             naParcela(j, "000123P3/3");
             j.parcelas.Edit();
             if (j.parcelas.state() != db::State::Edit) return;
             // PP is not among the columns of retrato(), so it is the cheque number set with it
             // that makes this path show as written.
             j.parcelas.FieldByName(QStringLiteral("PP")).SetAsString(QStringLiteral("T"));
             j.parcelas.FieldByName(QStringLiteral("Cheque")).SetAsString(QStringLiteral("000777"));
             j.parcelas.Post();
         }},
        {"parcela incluída",
         [](db::Database&, Janela& j) {
             j.parcelas.Insert();
             j.parcelas.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromInt(10));
             j.parcelas.FieldByName(QStringLiteral("Vencimento")).SetAsDate(QDate::currentDate().addDays(120));
             j.parcelas.Post();
         }},
        {"parcela excluída",
         [](db::Database&, Janela& j) {
             naParcela(j, "000123P3/3");
             j.parcelas.Delete();
         }},
        {"linha de serviço gravada: V. Peso",
         [](db::Database&, Janela& j) {
             j.estoque.Edit();
             // From 0.40 to 0.50 per kg, posted on the stock row alone. With an instalment at the
             // bank this is accepted, while the same change made through the window's save is
             // refused, because the save also re-prices the document and its instalments.
             j.estoque.FieldByName(QStringLiteral("PCadastro")).SetAsCurrency(Currency::fromCents(50));
             j.estoque.Post();
         }},
        {"Gravar: Outros alterado",
         [](db::Database& d, Janela& j) {
             // The pattern of the save paths: document and stock row both go into edit, the change
             // is made, and GravarDocumento is given the function that posts the amounts on the
             // document's dataset. `j.estoque` is passed along so that the posting works on the
             // row being edited, not on the stored one.
             j.vendas.Edit();
             j.estoque.Edit();
             j.vendas.FieldByName(QStringLiteral("Outros")).SetAsCurrency(Currency::fromInt(100));
             sales::GravarDocumento(d, j.vendas, [&](db::Dataset& v) { sales::LancarNoDataset(d, v, &j.estoque); });
         }},
        {"Gravar: V. Peso alterado",
         [](db::Database& d, Janela& j) {
             j.vendas.Edit();
             j.estoque.Edit();
             j.estoque.FieldByName(QStringLiteral("PCadastro")).SetAsCurrency(Currency::fromCents(50));
             sales::GravarDocumento(d, j.vendas, [&](db::Dataset& v) { sales::LancarNoDataset(d, v, &j.estoque); });
         }},
        {"Gravar: forma de recebimento alterada",
         [](db::Database& d, Janela& j) {
             j.vendas.Edit();
             j.estoque.Edit();
             // The new code must exist in Cad_Faturadores. SetUp registers just '03'; the test
             // adds '04' with two terms, so the document goes from three instalments to two.
             j.vendas.FieldByName(QStringLiteral("TpRecebimento")).SetAsString(QStringLiteral("04"));
             sales::GravarDocumento(d, j.vendas, [&](db::Dataset& v) { sales::LancarNoDataset(d, v, &j.estoque); });
         }},
        {"Gravar: observações",
         [](db::Database& d, Janela& j) {
             j.vendas.Edit();
             j.estoque.Edit();
             j.vendas.FieldByName(QStringLiteral("Observacoes")).SetAsString(QStringLiteral("corrigida"));
             sales::GravarDocumento(d, j.vendas, [&](db::Dataset& v) { sales::LancarNoDataset(d, v, &j.estoque); });
         }},
        // The parties as the window posts a change of them: the document,
        // then its stock row and instalments in the same transaction. The
        // payer (the sender) stays the same.
        {"Gravar: destinatário alterado",
         [](db::Database& d, Janela& j) {
             j.vendas.Edit();
             j.estoque.Edit();
             // FretePorConta is 'Remetente', so the payer is still 00007 after the change. That is
             // why this save goes through even with an instalment at the bank.
             j.vendas.FieldByName(QStringLiteral("Cliente")).SetAsString(QStringLiteral("00008"));
             sales::GravarDocumento(d, j.vendas, [&](db::Dataset& v) {
                 sales::LancarNoDataset(d, v, &j.estoque);
                 sales::AlterarDestinatarioMovimento(d, kDoc, v.FieldByName(QStringLiteral("Cliente")).AsString(),
                                                     sales::CodigoDoPagador(v));
             });
         }},
        {"Gravar: consignatário informado",
         [](db::Database& d, Janela& j) {
             j.vendas.Edit();
             j.estoque.Edit();
             j.vendas.FieldByName(QStringLiteral("Cosignatario")).SetAsString(QStringLiteral("00008"));
             sales::GravarDocumento(d, j.vendas, [&](db::Dataset& v) { sales::LancarNoDataset(d, v, &j.estoque); });
         }},
        {"relançado (saída da grade)", [](db::Database& d, Janela&) { sales::RelancarConhecimento(d, kDoc); }},
        {"parcelas refeitas", [](db::Database& d, Janela&) { sales::RefazerParcelasDoConhecimento(d, kDoc); }},
    };
    return c;
}

TYPED_TEST(ConhecimentoFechado, CadaCaminhoEmCadaEstado)
{
    // Added here and not in SetUp because another test of this fixture registers the same code
    // with a different set of terms.
    this->exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01, Prazo02) "
                              "VALUES ('04', '30/60', 30, 60)"));
    const char* banco = TypeParam::tipo == db::Backend::Firebird ? "Firebird" : "SQLite";
    // All cases run and are printed before the first expectation is checked, so the table is
    // complete even when some results are wrong. Seven states by twenty paths make 140 cases on
    // each back-end.
    QHash<QString, QString> tabela;
    for (const Estado& e : estados())
        for (const Caminho& c : caminhos()) {
            const Desfecho r = this->rodar(e, c);
            const QString chave = QString::fromUtf8(c.nome) + QStringLiteral(" | ") + QString::fromUtf8(e.nome);
            tabela.insert(chave, r.texto());
            std::printf("TABELA %s | %s | %s\n", banco, qPrintable(chave), qPrintable(r.texto()));
        }

    const QString autorizado = QStringLiteral("CT-e deste conhecimento foi autorizado"),
                  enviado = QStringLiteral("CT-e deste conhecimento foi enviado");
    // The message must name the instalment that is at the bank, not the one being changed or the
    // document in general.
    const QString banco1 = QStringLiteral("o título 000123P1/3 foi enviado ao banco");
    // What each path must come to: written, or refused with (a part of) its message.
    auto espera = [&](const char* caminho, const char* estado, const QString& esperado) {
        // A name misspelt in a call finds no entry and yields an empty text, which matches none of
        // the expected results, so the mistake shows as a failure and does not pass unnoticed.
        const QString obtido = tabela.value(QString::fromUtf8(caminho) + QStringLiteral(" | ") + QString::fromUtf8(estado));
        SCOPED_TRACE(std::string(caminho) + " | " + estado);
        // The two plain results are compared whole, so an unexpected message beside a write fails.
        // Anything else is taken as part of a refusal's message.
        if (esperado == u"gravado" || esperado == u"nada") {
            EXPECT_EQ(obtido, esperado) << obtido.toStdString();
        } else {
            EXPECT_TRUE(obtido.startsWith(QStringLiteral("recusado: ")) && obtido.contains(esperado))
                << obtido.toStdString() << " <- " << esperado.toStdString();
            // Said once, not after every row or step.
            EXPECT_EQ(obtido.count(esperado), 1) << obtido.toStdString();
        }
    };
    for (const Caminho& c : caminhos()) {
        // What the CT-e does not declare is still written on a closed
        // document: its observations, an instalment's slip mark and cheque.
        const bool aceito = std::string_view(c.nome) != "Gravar: observações"
            && std::string_view(c.nome) != "parcela: boleto (PP) e cheque";
        for (const char* aberto : {"aberto", "impresso em papel", "CT-e rejeitado"}) espera(c.nome, aberto, QStringLiteral("gravado"));
        // `aceito` is true for the paths a closed document refuses and false for the two it lets
        // through. The names are compared as string_view because `!=` on two `const char*` would
        // compare addresses.
        espera(c.nome, "CT-e autorizado", aceito ? autorizado : QStringLiteral("gravado"));
        espera(c.nome, "CT-e enviado", aceito ? enviado : QStringLiteral("gravado"));
        // Here there is no exception for observations or cheque: without the right, a document of
        // an earlier day takes no change at all.
        espera(c.nome, "ontem, sem direito", kSemPermissao);
    }
    // At the bank: whatever moves the instalments is refused, naming the
    // título and why; what leaves them as they stand is written.
    for (const char* c : {"NF-e incluída", "NF-e: peso corrigido", "NF-e: valor corrigido", "NF-e excluída",
                          "NF-e excluídas até a última", "Gravar: Outros alterado", "Gravar: V. Peso alterado",
                          "Gravar: forma de recebimento alterada"})
        espera(c, "título no banco", banco1);
    for (const char* c : {"NF-e: inscrição corrigida", "parcela: vencimento alterado", "parcela: valor alterado",
                          "parcela: boleto (PP) e cheque",
                          "parcela incluída", "parcela excluída", "Gravar: observações", "linha de serviço gravada: V. Peso",
                          "Gravar: destinatário alterado", "Gravar: consignatário informado"})
        espera(c, "título no banco", QStringLiteral("gravado"));
    // Posted again as stored: nothing moves, the instalments stay.
    for (const char* c : {"relançado (saída da grade)", "parcelas refeitas"}) espera(c, "título no banco", QStringLiteral("nada"));
}

// The cancel button, the cancellation itself and the deletion of a document
// without movement, on each state of the document's CT-e. A document whose
// CT-e is waiting for the authority's answer is not cancelled (the answer
// may authorise it); one whose CT-e was authorised only by the CT-e's
// cancellation event; neither is deleted. The rest is cancelled as before.
TYPED_TEST(ConhecimentoFechado, CancelamentoEmCadaEstadoDoCTe)
{
    const char* banco = TypeParam::tipo == db::Backend::Firebird ? "Firebird" : "SQLite";
    struct Acao {
        const char* nome;
        bool semMovimento;   // the document's stock row and instalments removed first
        std::function<void(db::Database&)> fazer;
    };
    // "Sem movimento" repeats the button on a document stripped of its stock row and instalments.
    // Comparing the two runs shows whether the outcome depends on the movement or on the CT-e.
    const Acao acoes[] = {
        {"botão Cancelar", false, [](db::Database& d) { sales::CancelarVenda(d, kDoc, QStringLiteral("Sim")); }},
        {"Cancelamento", false, [](db::Database& d) { sales::Cancelamento(d, kDoc, QStringLiteral("Avaria")); }},
        {"botão Cancelar sem movimento", true,
         [](db::Database& d) { sales::CancelarVenda(d, kDoc, QStringLiteral("Sim")); }},
        {"excluir sem movimento", true, [](db::Database& d) { sales::ExcluirSemMovimento(d, kDoc); }},
    };
    QHash<QString, QString> tabela;
    for (const Estado& e : estados()) {
        const std::string_view nome(e.nome);
        if (nome == "ontem, sem direito" || nome == "título no banco") continue;   // the button's own refusals
        for (const Acao& a : acoes) {
            this->documento();
            e.aplicar(*this);
            // Removed after the state is applied and before the snapshot, so that the deletion is
            // not taken for the work of the action.
            if (a.semMovimento)
                for (const char* t : {"Estoque", "CAReceber"}) this->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
            const QStringList antes = this->retrato();
            Desfecho r;
            {
                // The answers are queued in the order the button asks. Cancelamento gets its
                // reason as an argument, and a refusal may come before the question, so not every
                // case uses them.
                RespostasRoteirizadas respostas;
                respostas.responder(ui::Botao::Sim);                           // "Deseja cancelar?"
                respostas.responder(ui::Botao::OK, QStringLiteral("Avaria"));  // the reason
                try {
                    a.fazer(this->d);
                } catch (const ErroComMensagem& erro) {
                    r.mensagens << erro.mensagem();
                }
                r.mensagens = respostas.textos() + r.mensagens;
                // The question and the prompt for the reason are recorded like other texts. They
                // are taken out so that a normal cancellation reads "gravado" and what remains is
                // a notice or a refusal.
                r.mensagens.removeAll(sales::PerguntaCancelar);
                r.mensagens.removeAll(sales::RotuloMotivo);
            }
            r.gravou = this->retrato() != antes;
            const QString chave = QString::fromUtf8(a.nome) + QStringLiteral(" | ") + QString::fromUtf8(e.nome);
            tabela.insert(chave, r.texto());
            std::printf("TABELA %s | %s | %s\n", banco, qPrintable(chave), qPrintable(r.texto()));
            for (const char* t : {"Vendas", "NFVenda", "Estoque", "CAReceber"})
                this->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
    }
    auto obtido = [&](const char* acao, const char* estado) {
        return tabela.value(QString::fromUtf8(acao) + QStringLiteral(" | ") + QString::fromUtf8(estado));
    };
    // Not numbered for print: the button cancels only a document whose `ER`
    // is "T" under CT-e.
    EXPECT_EQ(obtido("botão Cancelar", "aberto"), QStringLiteral("recusado: ") + sales::MensagemErroCancelamento);
    for (const char* estado : {"aberto", "impresso em papel", "CT-e rejeitado"}) {
        SCOPED_TRACE(estado);
        // The open document is left out here because the button's refusal on it has just been
        // checked; the other three actions do apply to it.
        if (std::string_view(estado) != "aberto") {
            EXPECT_EQ(obtido("botão Cancelar", estado), u"gravado");
        }
        EXPECT_EQ(obtido("Cancelamento", estado), u"gravado");
        // Written and with a message: the document without movement is dealt with and the clerk is
        // told about it, so the text begins with "gravado: " and not "recusado: ".
        EXPECT_EQ(obtido("botão Cancelar sem movimento", estado),
                  QStringLiteral("gravado: ") + sales::MensagemSemMovimentacao);
        EXPECT_EQ(obtido("excluir sem movimento", estado), u"gravado");
    }
    // Authorised: the button hands the CT-e to its cancellation event (not
    // wired in these tests); nothing else cancels or deletes it.
    EXPECT_EQ(obtido("botão Cancelar", "CT-e autorizado"), QStringLiteral("recusado: ") + comandos::MensagemIndisponivel);
    EXPECT_EQ(obtido("Cancelamento", "CT-e autorizado"), QStringLiteral("recusado: ") + sales::MensagemCancelarCTeAutorizado);
    EXPECT_EQ(obtido("botão Cancelar sem movimento", "CT-e autorizado"),
              QStringLiteral("recusado: ") + comandos::MensagemIndisponivel);
    EXPECT_EQ(obtido("excluir sem movimento", "CT-e autorizado"), QStringLiteral("recusado: ") + sales::MensagemCTeAutorizado);
    // Sent, the answer awaited: refused before the question.
    for (const char* acao : {"botão Cancelar", "Cancelamento", "botão Cancelar sem movimento"})
        EXPECT_EQ(obtido(acao, "CT-e enviado"), QStringLiteral("recusado: ") + sales::MensagemCancelarCTeEnviado) << acao;
    EXPECT_EQ(obtido("excluir sem movimento", "CT-e enviado"), QStringLiteral("recusado: ") + sales::MensagemCTeEnviado);
}

// Numbering for print of a document still showing its key as its number,
// in each state of its CT-e: an open one takes the company's next number,
// and its stock row and instalments follow it; one whose CT-e was
// authorised or sent keeps the number it carries (the CT-e declares it) and
// takes none from the counter.
TYPED_TEST(ConhecimentoFechado, NumeracaoEmCadaEstadoDoCTe)
{
    const char* banco = TypeParam::tipo == db::Backend::Firebird ? "Firebird" : "SQLite";
    for (const Estado& e : estados()) {
        const std::string_view nome(e.nome);
        if (nome == "ontem, sem direito" || nome == "título no banco") continue;
        SCOPED_TRACE(e.nome);
        this->documento();
        // Puts the document back to the point before numbering, when its number equals its key.
        // documento() gives it 000123, which would count as already numbered.
        this->exec(QStringLiteral("UPDATE Vendas SET Documento = Chave"));
        // The posting named the instalments after 000123; they must start with the number the
        // document shows now, so 000123P1/3 becomes 00001P1/3 before the numbering runs.
        this->exec(QStringLiteral("UPDATE CAReceber SET Documento = REPLACE(Documento, '000123', ?)"), {kDoc});
        // An open document moves the counter to 201. Reset for each state, it makes every open
        // case expect 000201; otherwise the second would get 000202.
        this->exec(QStringLiteral("UPDATE Cad_Empresa SET CTE = 200"));
        e.aplicar(*this);
        QString r;
        try {
            r = sales::NumerarConhecimento(this->d, kDoc).documento;
        } catch (const ErroComMensagem& erro) {
            // The message becomes the result, so a refusal shows up as a mismatch in the
            // comparisons below and the remaining states still run.
            r = QStringLiteral("erro: ") + erro.mensagem();
        }
        // The stored number is read back as well as the returned one, since the two could differ,
        // and the counter is read to show whether a number was used up.
        const QString documento = this->valor(QStringLiteral("SELECT Documento FROM Vendas")).toString();
        const qlonglong contador = this->valor(QStringLiteral("SELECT CTE FROM Cad_Empresa")).toLongLong();
        const QStringList titulos = RetratoDasLinhas(this->d, {"SELECT Documento FROM CAReceber ORDER BY Documento"});
        std::printf("NUMERACAO %s | %s | %s | %s | %lld\n", banco, e.nome, qPrintable(r), qPrintable(documento), contador);
        const bool fechado = nome == "CT-e autorizado" || nome == "CT-e enviado";
        if (fechado) {
            EXPECT_EQ(r, kDoc);
            EXPECT_EQ(documento, kDoc);
            EXPECT_EQ(contador, 200);
            EXPECT_TRUE(titulos.join(u' ').contains(QStringLiteral("00001P1/3"))) << titulos.join(u' ').toStdString();
        } else {
            // The counter plus one, padded to six digits: 200 gives 000201. The instalments must
            // carry the same number before their P1/3.
            EXPECT_EQ(r, u"000201");
            EXPECT_EQ(documento, u"000201");
            EXPECT_EQ(contador, 201);
            EXPECT_TRUE(titulos.join(u' ').contains(QStringLiteral("000201P1/3"))) << titulos.join(u' ').toStdString();
        }
        for (const char* t : {"Vendas", "NFVenda", "Estoque", "CAReceber"})
            this->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
}

// A document made from a pending order whose CT-e was authorised: its
// parties and amounts stay as the CT-e declares them; its observations are
// still written.
TYPED_TEST(ConhecimentoFechado, PedidoPendenteAutorizado)
{
    struct Caso {
        const char* nome;
        const char* coluna;
        const char* valor;
        bool aceito;
    };
    const Caso casos[] = {{"destinatário", "Cliente", "00008", false},
                          {"remetente", "Remetente", "00008", false},
                          {"outros", "Outros", "100", false},
                          {"observações", "Observacoes", "corrigida", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        this->documento();
        // The authorised document as in the list of states, plus Faturamento = 'T', which makes it
        // the pending-order case. Set after documento(), so the posting ran while it was still
        // open.
        this->exec(QStringLiteral("UPDATE Vendas SET Faturamento = 'T', ER = 'T', Impresso = 'T', Selo = '135260000012345', "
                                  "ReciboNfe = '351000000054321'"));
        const QStringList antes = this->retrato();
        QString r;
        try {
            Janela j(this->d);
            j.vendas.Edit();
            j.estoque.Edit();
            db::Field& f = j.vendas.FieldByName(QLatin1String(c.coluna));
            // Outros is an amount and is set as Currency, with the figure fixed here; the text in
            // the table of cases is not read for this column.
            if (std::string_view(c.coluna) == "Outros") f.SetAsCurrency(Currency::fromInt(100));
            else f.SetAsString(QLatin1String(c.valor));
            sales::GravarDocumento(this->d, j.vendas, [&](db::Dataset& v) { sales::LancarNoDataset(this->d, v, &j.estoque); });
            // Reached only if the save did not throw. A refusal leaves the exception's whole text
            // in `r`, to be compared in full, and the snapshot then proves that neither the
            // document nor its details were changed.
            r = QStringLiteral("gravado");
        } catch (const ErroComMensagem& e) {
            r = e.mensagem();
        }
        std::printf("PEDIDO %s | %s\n", c.nome, qPrintable(r));
        if (c.aceito) {
            EXPECT_EQ(r, u"gravado");
        } else {
            EXPECT_EQ(r, sales::MensagemCTeAutorizado);
            EXPECT_EQ(this->retrato(), antes);
        }
        for (const char* t : {"Vendas", "NFVenda", "Estoque", "CAReceber"})
            this->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
}

// A second workstation sends the CT-e while the clerk types the reason of the
// cancellation: the document is not cancelled.
TYPED_TEST(ConhecimentoFechado, CTeEnviadoPorOutraEstacaoDuranteOMotivo)
{
    auto outraEstacao = bancoteste::OutraEstacao(this->d);
    // A fatal check: the test ends here if there is no second connection, because the reference
    // taken next would have nothing to refer to.
    ASSERT_TRUE(outraEstacao);
    db::Database& outra = *outraEstacao;
    this->documento();
    // The cancel button acts on a document whose ER is 'T'; without this the refusal would come
    // from that rule and the reason would never be asked for.
    this->exec(QStringLiteral("UPDATE Vendas SET ER = 'T'"));
    const QStringList antes = this->retrato();

    // Plays the clerk and the other workstation together. When the reason is asked for, it first
    // marks the CT-e as sent through the second connection and only then answers, so the change
    // falls after the button's first checks and before the cancellation is written.
    class EnviaNoMotivo : public RespostasRoteirizadas {
    public:
        // Keeps a reference, so the second connection must outlive this object; it does, being
        // held by `outraEstacao` in the enclosing test.
        explicit EnviaNoMotivo(db::Database& b) : m_b(b) {}
        ui::Resposta responder(const ui::Pergunta& p) override
        {
            // The answer of the base is discarded; the call lets it handle the question as usual,
            // so that textos() can give the texts afterwards.
            RespostasRoteirizadas::responder(p);
            if (p.tipo != ui::Pergunta::Tipo::Entrada) return {ui::Botao::Sim, {}};
            db::sql::exec(m_b, QStringLiteral("UPDATE Vendas SET Selo = 'Pendente', ReciboNfe = '351000000054321' WHERE Chave = ?"),
                          {kDoc});
            return {ui::Botao::OK, QStringLiteral("Avaria")};
        }
    private:
        db::Database& m_b;
    };
    QStringList textos;
    {
        EnviaNoMotivo respostas(outra);
        try {
            sales::CancelarVenda(this->d, kDoc, QStringLiteral("Sim"));
        } catch (const ErroComMensagem& e) {
            textos << e.mensagem();
        }
        textos = respostas.textos() + textos;
    }
    // The questions come first in the list and the refusal must be the last thing said.
    EXPECT_EQ(textos.last(), sales::MensagemCancelarCTeEnviado) << textos.join(u" / ").toStdString();
    // Undoes the other workstation's write, since Selo is part of the snapshot. What could still
    // differ from `antes` is then the work of the cancellation itself.
    this->exec(QStringLiteral("UPDATE Vendas SET Selo = NULL, ReciboNfe = NULL"));
    EXPECT_EQ(this->retrato(), antes);
    // Cancelado of the document is not in the snapshot, so it is checked separately.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Vendas WHERE Cancelado IS NOT NULL")), 0);
}

// Every box of the document window's header (and the referenced CT-e the
// pop-up menu writes, which a complement declares, not the document),
// saved changed on a document in each state of its
// CT-e: a document whose CT-e was authorised or sent keeps what its CT-e
// declares or its figures are computed from (ColunaDoConhecimentoFechado,
// the columns the window shows read-only there) and takes the rest; an open
// one takes it all. The table is printed as it comes out ("CABECALHO ...").
TYPED_TEST(ConhecimentoFechado, CadaCampoDoCabecalhoEmCadaEstado)
{
    // Registers the codes that the fields below are changed to: a second way of payment, a
    // service, a cargo, a CFOP and a salesman.
    this->exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01) VALUES ('04', '30', 30)"));
    this->exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('S2', 'Coleta', 'T')"));
    this->exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('P1', 'Carga', 'F')"));
    this->exec(QStringLiteral("INSERT INTO CFOP (Chave, CFOP, Natureza) VALUES ('01', '5353', 'PRESTACAO')"));
    this->exec(QStringLiteral("INSERT INTO Cad_Vendedor (Vendedor, Nome) VALUES ('00001', 'JOAO')"));
    // Each of these four returns a setter for one kind of field, holding its value by copy. Money
    // is given in cents: dinheiro(1000) sets 10.00 and dinheiro(50) sets 0.50.
    const auto texto = [](const char* t) { return [t](db::Field& f) { f.SetAsString(QString::fromUtf8(t)); }; };
    const auto dinheiro = [](qint64 centavos) { return [centavos](db::Field& f) { f.SetAsCurrency(Currency::fromCents(centavos)); }; };
    const auto real = [](double v) { return [v](db::Field& f) { f.SetAsFloat(v); }; };
    const auto inteiro = [](qint64 v) { return [v](db::Field& f) { f.SetAsInteger(v); }; };
    // One column and the change made to it. The new value must differ from what documento()
    // stores, because the result is judged by whether the column changed.
    struct Campo {
        const char* tabela;
        const char* coluna;
        std::function<void(db::Field&)> mudar;
    };
    // The weight ("F. Peso") and the goods' value ("Valor NF") are left
    // out: on this document the NF-e sums replace them at every posting.
    const QList<Campo> campos = {
        {"Vendas", "Emissao", [](db::Field& f) { f.SetAsDateTime(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0))); }},
        {"Vendas", "Documento", texto("000999")},
        {"Vendas", "Manifesto", texto("M-77")},
        {"Vendas", "FretePorConta", texto("Destinatário")},
        {"Vendas", "TpRecebimento", texto("04")},
        {"Vendas", "Entrega", texto("PORTARIA 2")},
        {"Vendas", "Remetente", texto("00008")},
        {"Vendas", "Cliente", texto("00008")},
        {"Vendas", "Redespacho", texto("00008")},
        {"Vendas", "Cosignatario", texto("00008")},
        {"Vendas", "CFOP", texto("01")},
        {"Vendas", "NaturezaCarga", texto("P1")},
        {"Vendas", "Seguradora", texto("SEGURA")},
        {"Vendas", "UF", texto("SP")},
        {"Vendas", "Coleta", texto("3550308")},
        {"Vendas", "Especie", texto("CAIXAS")},
        {"Vendas", "AdValorem", real(0.5)},
        {"Vendas", "SecCat", dinheiro(1000)},
        {"Vendas", "Despacho", dinheiro(1000)},
        {"Vendas", "Pedagio", dinheiro(1000)},
        {"Vendas", "Ademe", dinheiro(1000)},
        {"Vendas", "Awb", dinheiro(1000)},
        {"Vendas", "Outros", dinheiro(1000)},
        {"Vendas", "ICMS", real(7)},
        {"Vendas", "Emissor", texto("AB")},
        {"Vendas", "Vendedor", texto("00001")},
        {"Vendas", "Vendedor2", texto("00001")},
        {"Vendas", "PlacaCavalo", inteiro(1)},
        {"Vendas", "PlacaCarreta", inteiro(2)},
        {"Vendas", "Observacoes", texto("corrigida")},
        {"Vendas", "Cotacao", texto("T")},
        {"Vendas", "Devolucao", texto("T")},
        {"Vendas", "Aeroporto", texto("Sim")},
        {"Vendas", "NFeReferenciada", texto("35260112345678000199570010000001231000001230")},
        {"Estoque", "Produto", texto("S2")},
        {"Estoque", "CCadastro", dinheiro(1000)},
        {"Estoque", "PCadastro", dinheiro(50)},
        {"Estoque", "Unidade", real(9)},
    };
    const char* banco = TypeParam::tipo == db::Backend::Firebird ? "Firebird" : "SQLite";
    for (const Estado& e : estados()) {
        const std::string_view nome(e.nome);
        const bool fechado = nome == "CT-e autorizado" || nome == "CT-e enviado";
        // Of the seven states, the open, the authorised and the sent one are run.
        if (!fechado && nome != "aberto") continue;
        for (const Campo& c : campos) {
            const QString caso = QStringLiteral("%1.%2 | %3").arg(QLatin1String(c.tabela), QLatin1String(c.coluna), QLatin1String(e.nome));
            SCOPED_TRACE(qPrintable(caso));
            // Reads just the column under test, found by Chave in Vendas and by Chave1 in Estoque.
            // The whole snapshot would not do: on an open document one changed amount moves
            // others, and a change in those would hide that the field itself was not saved.
            const QString consulta = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                         .arg(QLatin1String(c.coluna), QLatin1String(c.tabela),
                                              std::string_view(c.tabela) == "Vendas" ? QStringLiteral("Chave")
                                                                                     : QStringLiteral("Chave1"));
            Desfecho r;
            QVariant antes, depois;
            {
                this->documento();
                e.aplicar(*this);
                antes = this->valor(consulta, {kDoc});
                RespostasRoteirizadas respostas;
                respostas.padrao(ui::Botao::Sim);
                try {
                    Janela j(this->d);
                    j.vendas.Edit();
                    j.estoque.Edit();
                    c.mudar((std::string_view(c.tabela) == "Vendas" ? static_cast<db::Dataset&>(j.vendas) : j.estoque)
                                .FieldByName(QLatin1String(c.coluna)));
                    sales::GravarDocumento(this->d, j.vendas, [&](db::Dataset& v) { sales::LancarNoDataset(this->d, v, &j.estoque); });
                } catch (const ErroComMensagem& erro) {
                    r.mensagens << erro.mensagem();
                }
                r.mensagens = respostas.textos() + r.mensagens;
                // Read before the rows are deleted below, and after the window has closed, so it
                // is the stored value.
                depois = this->valor(consulta, {kDoc});
                for (const char* t : {"Vendas", "NFVenda", "Estoque", "CAReceber"})
                    this->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
            }
            r.gravou = depois.toString() != antes.toString();
            std::printf("CABECALHO %s | %s | %s\n", banco, qPrintable(caso), qPrintable(r.texto()));
            // The expectation comes from the same function that lists the columns kept on a closed
            // document, not from a second list here. The test therefore checks that saving agrees
            // with it: a column taken off that list is expected to be written from then on.
            const bool mantido = sales::ColunaDoConhecimentoFechado(QLatin1String(c.tabela), QLatin1String(c.coluna));
            if (fechado && mantido) {
                EXPECT_FALSE(r.gravou);
                // The whole list is compared: exactly one message, with the wording that fits the
                // CT-e's state.
                EXPECT_EQ(r.mensagens, QStringList{nome == "CT-e autorizado" ? sales::MensagemCTeAutorizado
                                                                              : sales::MensagemCTeEnviado});
            } else {
                // Covers the open document for all the fields and the closed one for those not
                // kept; the change must be stored and nothing said.
                EXPECT_TRUE(r.gravou);
                EXPECT_TRUE(r.mensagens.isEmpty()) << qPrintable(r.mensagens.join(u" / "));
            }
        }
    }
}

}
