#include "registrations/RegrasClientes.h"

#include "core/DigitosCPFCNPJ.h"
#include "core/Direitos.h"
#include "core/Rotinas.h"
#include "platform/db/Query.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Mensagens.h"

#include <functional>

namespace registrations {

namespace {

// The stored tax number without its punctuation, in SQL.
const QString kDigitosCGC =
    QStringLiteral("REPLACE(REPLACE(REPLACE(REPLACE(CGC, '.', ''), '/', ''), '-', ''), ' ', '')");

}

std::optional<QString> ClienteComMesmoCPFCNPJ(db::Database& banco, const QString& cgc, const QString& cliente)
{
    const QString digitos = SomenteNumeros(cgc);
    if (digitos.isEmpty()) return std::nullopt;
    auto q = db::sql::exec(banco,
                           QStringLiteral("SELECT Cliente FROM Cad_Clientes WHERE ") + kDigitosCGC
                               + QStringLiteral(" = ? AND Cliente <> ? ORDER BY Cliente"),
                           {digitos, cliente});
    if (q->next()) return q->value(0).toString();
    db::sql::checkFetch(*q);
    return std::nullopt;
}

std::optional<QString> FornecedorComMesmoCPFCNPJ(db::Database& banco, const QString& cgc, const QString& fornecedor)
{
    const QString digitos = SomenteNumeros(cgc);
    if (digitos.isEmpty()) return std::nullopt;
    // Suppliers and carriers share the table: both are scanned.
    auto q = db::sql::exec(banco,
                           QStringLiteral("SELECT Fornecedor FROM Cad_Fornecedores WHERE ") + kDigitosCGC
                               + QStringLiteral(" = ? AND Fornecedor <> ? ORDER BY Fornecedor"),
                           {digitos, fornecedor});
    if (q->next()) return q->value(0).toString();
    db::sql::checkFetch(*q);
    return std::nullopt;
}

namespace {

// The tax-number check shared by clients and suppliers: check digits, then
// the duplicate found by `outro`; a row being inserted is discarded, an
// edited one gets its old number back and is posted, and the dataset moves
// to the row found.
SaidaCGC conferirCGCRegistro(db::Dataset& ds, bool buscarDuplicado, const QString& cgcAnterior, const QString& campoCodigo,
                             const QString& mensagemDuplicado,
                             const std::function<std::optional<QString>(const QString&, const QString&)>& outroCom)
{
    db::Field& cgc = ds.FieldByName(QStringLiteral("CGC"));
    switch (VerificarCPFCNPJ(cgc.AsString())) {
    case SituacaoCPFCNPJ::Vazio:
        return SaidaCGC::Aceito;
    case SituacaoCPFCNPJ::DigitosErrados:
        ui::ShowMessage(MensagemCPFCNPJInvalido);
        return SaidaCGC::Invalido;
    case SituacaoCPFCNPJ::TamanhoErrado:
        ui::ErroPadrao(MensagemCPFCNPJInvalido);
        return SaidaCGC::Invalido;
    case SituacaoCPFCNPJ::Valido:
        break;
    }
    if (!buscarDuplicado) return SaidaCGC::Aceito;
    const QString atual = ds.FieldByName(campoCodigo).AsString();
    const std::optional<QString> outro = outroCom(cgc.AsString(), atual);
    if (!outro) return SaidaCGC::Aceito;
    ui::ShowMessage(mensagemDuplicado);
    if (ds.state() == db::State::Insert) {
        ds.Cancel();
    } else if (ds.state() == db::State::Edit) {
        cgc.SetAsString(cgcAnterior);
        if (!ds.Post()) return SaidaCGC::Duplicado;
    }
    ds.Locate(campoCodigo, *outro);
    return SaidaCGC::Duplicado;
}

}

SaidaCGC ConferirCGCCliente(db::Dataset& clientes, db::Database& banco, bool buscarDuplicado,
                            const QString& cgcAnterior)
{
    return conferirCGCRegistro(clientes, buscarDuplicado, cgcAnterior, QStringLiteral("Cliente"),
                               QStringLiteral("Cliente já cadastrado"), [&](const QString& cgc, const QString& atual) {
                                   return ClienteComMesmoCPFCNPJ(banco, cgc, atual);
                               });
}

SaidaCGC ConferirCGCFornecedor(db::Dataset& fornecedores, db::Database& banco, bool emEdicao, const QString& cgcAnterior)
{
    return conferirCGCRegistro(fornecedores, emEdicao, cgcAnterior, QStringLiteral("Fornecedor"),
                               QStringLiteral("Fornecedor já cadastrado"), [&](const QString& cgc, const QString& atual) {
                                   return FornecedorComMesmoCPFCNPJ(banco, cgc, atual);
                               });
}

bool AlternarBloqueio(db::Dataset& ds, bool contaCorrente)
{
    if (!acoes::Verificar(AcaoGuardada::BloquearCliente)) return false;
    const bool bloquear = ds.FieldByName(QStringLiteral("Bloqueio")).AsString() != u"T";
    const QString novo = bloquear ? QStringLiteral("T") : QStringLiteral("F");
    auto* tabela = dynamic_cast<db::Table*>(&ds);
    if (tabela && ds.state() == db::State::Browse) {
        // Blocking needs only its own right: the flag alone is written, not
        // through the register's post, which asks for the right to edit clients.
        const QString cliente = ds.FieldByName(QStringLiteral("Cliente")).AsString();
        db::inTransaction(tabela->database(), [&] {
            db::sql::exec(tabela->database(), QStringLiteral("UPDATE Cad_Clientes SET Bloqueio = ? WHERE Cliente = ?"),
                          {novo, cliente});
        });
        ds.Refresh();
    } else {
        // A row already being edited keeps its other changes and goes with them.
        ds.Edit();
        ds.FieldByName(QStringLiteral("Bloqueio")).SetAsString(novo);
        if (!ds.Post()) return false;
    }
    // Said only once the change is written.
    if (contaCorrente)
        ui::ShowMessage(bloquear ? QStringLiteral("Conta corrente bloqueada com sucesso")
                                 : QStringLiteral("Conta corrente desbloqueada com sucesso"));
    else
        ui::ShowMessage(bloquear ? QStringLiteral("Cliente inativado com sucesso")
                                 : QStringLiteral("Cliente ativado com sucesso"));
    return true;
}

CalculoClientes::CalculoClientes(db::Database& banco, int lote) : m_banco(banco), m_lote(std::max(1, lote)) {}

void CalculoClientes::Calcular(db::Dataset& clientes)
{
    const Valores v = ValoresDe(clientes, clientes.FieldByName(QStringLiteral("Cliente")).AsString());
    if (db::Field* f = clientes.FindField(QStringLiteral("SaldoCAR")))
        f->SetAsCurrency(clientes.FieldByName(QStringLiteral("Limite")).AsCurrency() - v.car);
    if (db::Field* f = clientes.FindField(QStringLiteral("CAR3")))
        f->SetAsDateTime(v.ultimaEmissao.startOfDay());
}

CalculoClientes::Valores CalculoClientes::ValoresDe(db::Dataset& clientes, const QString& cliente)
{
    // Each value read serves one calculation of its row: a row calculated
    // again (a refresh, a screen read again, an edit) reads afresh, with the
    // rows that follow it, so what is shown agrees with the open total read
    // at the same time.
    auto it = m_cache.find(cliente);
    if (it == m_cache.end()) {
        m_cache.clear();
        carregar(clientes, cliente);
        it = m_cache.find(cliente);
        if (it == m_cache.end()) return Valores{Currency(), DataSemTitulos()};
    }
    const Valores v = *it;
    m_cache.erase(it);
    return v;
}

void CalculoClientes::carregar(db::Dataset& clientes, const QString& cliente)
{
    // The clients that follow in the dataset's order share this statement:
    // the first index field (a column of the table, never typed text) and
    // the row's value of it give the start of the screen.
    QString ordem = clientes.IndexFieldNames().section(u';', 0, 0);
    db::Field* campo = ordem.isEmpty() ? nullptr : clientes.FindField(ordem);
    if (!campo || campo->FieldKind() != db::Field::Kind::Data || campo->IsNull())
        campo = &clientes.FieldByName(QStringLiteral("Cliente"));
    ordem = campo->FieldName();
    const db::Backend b = m_banco.backend();
    const QString sqlTexto =
        QStringLiteral("SELECT c.Cliente, SUM(CASE WHEN r.Recebimento IS NULL THEN r.Valor ELSE 0 END) CAR,"
                       " MAX(r.Emissao) Emissao"
                       " FROM (%1Cliente FROM Cad_Clientes WHERE %2 >= :Inicio ORDER BY %2%3) c"
                       " LEFT JOIN CAReceber r ON r.Cliente = c.Cliente AND r.Cancelado <> :Cancelado"
                       " GROUP BY c.Cliente")
            .arg(db::sql::limitHead(b, m_lote), ordem, db::sql::limitTail(b, m_lote));
    db::Query q(m_banco, sqlTexto);
    q.ParamByName(QStringLiteral("Inicio"), campo->Value());
    q.ParamByName(QStringLiteral("Cancelado"), QStringLiteral("T"));
    q.SetFieldType(QStringLiteral("CAR"), db::FieldType::Money);
    q.SetFieldType(QStringLiteral("Emissao"), db::FieldType::Date);
    ++m_consultas;
    for (q.Open(); !q.Eof(); q.Next()) {
        db::Field& emissao = q.FieldByName(QStringLiteral("Emissao"));
        m_cache.insert(q.FieldByName(QStringLiteral("Cliente")).AsString(),
                       Valores{q.FieldByName(QStringLiteral("CAR")).AsCurrency(),
                               emissao.IsNull() ? DataSemTitulos() : emissao.AsDate()});
    }
    (void)cliente;
}

}
