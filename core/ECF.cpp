/*
 * Keeps the installation's settings row in step with one process-wide copy, reached through
 * Atual(), which starts out with the struct's defaults. Iniciar prepares the tables, has Ler check
 * the row, lets the list from PerfisPorCNPJ force the profile number, and fills the copy only once
 * all of that has passed. From then on Gravar changes the row first and the copy after it, while
 * Vigente goes back to the database and uses the copy as its fallback.
 */
#include "core/ECF.h"

#include "core/Municipios.h"
#include "core/UEnviarDadosAnalise.h"
#include "core/UPar_ArquivoMorto.h"

#include "core/BancoDados.h"
#include "core/Configuracao.h"
#include "core/Perfil.h"
#include "core/Tabelas.h"
#include "core/UAgendaAvisos.h"
#include "core/UEmpresa.h"
#include "core/Manutencao.h"
#include "core/UPermissoes.h"
#include "core/JanelaPrincipal.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"

#include <QSqlQuery>

namespace ecf {

namespace {

// A text field read as a whole number, as the mirror converts it.
std::optional<int> inteiro(const QVariant& v)
{
    // A null leaves ok false, so it is refused just like text that is no number: "12a" fails,
    // while " 5 " is trimmed and gives 5.
    bool ok = false;
    const int n = v.isNull() ? 0 : v.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The lenient reading: null gives 0, and so does text that toInt cannot convert, so fields read
// this way do not stop the start-up.
int inteiroOuZero(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

// The fields Gravar binds as text. Tipo, MDireta and Custo are among them although the copy in
// memory holds them as int.
bool ehTexto(Campo c)
{
    return c == Campo::Tipo || c == Campo::Ideal || c == Campo::Etiqueta || c == Campo::MDireta || c == Campo::Custo;
}

}

// These names double as the column names in Gravar's UPDATE, so they must match the columns Ler
// selects.
QString NomeCampo(Campo c)
{
    switch (c) {
    case Campo::Tipo: return QStringLiteral("Tipo");
    case Campo::NF: return QStringLiteral("NF");
    case Campo::Ideal: return QStringLiteral("Ideal");
    case Campo::Etiqueta: return QStringLiteral("Etiqueta");
    case Campo::MDireta: return QStringLiteral("MDireta");
    case Campo::Custo: return QStringLiteral("Custo");
    case Campo::FormulaCusto: return QStringLiteral("FormulaCusto");
    case Campo::Producao: return QStringLiteral("Producao");
    case Campo::IPI: return QStringLiteral("IPI");
    case Campo::VendasEstoque: return QStringLiteral("VendasEstoque");
    case Campo::QtdLinhas: return QStringLiteral("QtdLinhas");
    }
    return {};
}

Configuracao& Atual()
{
    static Configuracao c;
    return c;
}

std::optional<Configuracao> Ler(db::Database& banco, QString* erro)
{
    db::sql::Statement qSt = db::sql::exec(banco, QStringLiteral("SELECT Tipo, NF, Ideal, Etiqueta, MDireta, Custo, FormulaCusto, "
                                                       "Producao, IPI, VendasEstoque, QtdLinhas FROM ECF"));
    QSqlQuery& q = *qSt;
    if (!q.next()) {
        q.finish();
        if (erro)
            *erro = QStringLiteral("A tabela de configurações ECF está vazia. Inclua a linha de configurações da "
                                   "instalação antes de iniciar o sistema.");
        return std::nullopt;
    }
    QVariantList v;
    // Positions follow the column order of the SELECT; a column added there must change this count
    // and the indexes below with it.
    for (int i = 0; i < 11; ++i) v << q.value(i);
    q.finish();

    Configuracao c;
    QStringList ruins;
    // Notes a bad field and carries on with 0, so one message can name them all. That 0 never
    // leaves Ler, since a non-empty ruins ends in nullopt.
    auto exigirNumero = [&](const QVariant& valor, const char* campo) {
        std::optional<int> n = inteiro(valor);
        if (!n) ruins << QStringLiteral("%1 = \"%2\"").arg(QLatin1String(campo), valor.toString());
        return n.value_or(0);
    };
    c.Tipo = exigirNumero(v[0], "Tipo");
    c.NF = inteiroOuZero(v[1]);
    c.Ideal = v[2].toString() == u"S";
    const QString etiqueta = v[3].toString().trimmed();
    static const QStringList letras = {"A", "B", "C", "D", "E", "F", "G"};
    // A letter is kept as it stands; a number goes through int and back, so "07" becomes "7". A
    // lower-case "a" is not in the list and is reported as a bad number.
    if (letras.contains(etiqueta)) c.Etiqueta = etiqueta;
    else c.Etiqueta = QString::number(exigirNumero(v[3], "Etiqueta"));
    c.MDireta = exigirNumero(v[4], "MDireta");
    c.Custo = exigirNumero(v[5], "Custo");
    c.FormulaCusto = inteiroOuZero(v[6]);
    c.Producao = inteiroOuZero(v[7]);
    c.IPI = inteiroOuZero(v[8]);
    c.VendasEstoque = inteiroOuZero(v[9]);
    c.QtdLinhas = inteiroOuZero(v[10]);
    if (!ruins.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("A tabela de configurações ECF tem valores que não são números: %1. "
                                   "Corrija a tabela antes de iniciar o sistema.")
                        .arg(ruins.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    return c;
}

Configuracao Vigente(db::Database& banco)
{
    try {
        // No error text is asked for, because an empty or bad row falls through to Atual() just as
        // a database failure does.
        if (std::optional<Configuracao> c = Ler(banco, nullptr)) return *c;
    } catch (const db::Error&) {
        // The start-up read stands until the row reads again.
    }
    return Atual();
}

void Gravar(db::Database& banco, Campo campo, const QVariant& valor)
{
    const QVariant gravar = ehTexto(campo) ? QVariant(valor.toString()) : QVariant(valor.toInt());
    // The column comes from the fixed list of settings fields.
    db::sql::Statement qSt = db::sql::exec(banco, QStringLiteral("UPDATE ECF SET %1 = ?").arg(NomeCampo(campo)), {gravar});
    QSqlQuery& q = *qSt;
    // The UPDATE has no WHERE, so no row changed means an empty table. Throwing before the copy is
    // touched keeps Atual() at its earlier values.
    if (q.numRowsAffected() == 0)
        throw db::Error(QStringLiteral("A tabela de configurações ECF está vazia: a configuração não foi gravada."));
    Configuracao& c = Atual();
    switch (campo) {
    case Campo::Tipo: c.Tipo = valor.toInt(); break;
    case Campo::NF: c.NF = valor.toInt(); break;
    case Campo::Ideal: c.Ideal = valor.toString() == u"S"; break;
    case Campo::Etiqueta: c.Etiqueta = valor.toString(); break;
    case Campo::MDireta: c.MDireta = valor.toInt(); break;
    case Campo::Custo: c.Custo = valor.toInt(); break;
    case Campo::FormulaCusto: c.FormulaCusto = valor.toInt(); break;
    case Campo::Producao: c.Producao = valor.toInt(); break;
    case Campo::IPI: c.IPI = valor.toInt(); break;
    case Campo::VendasEstoque: c.VendasEstoque = valor.toInt(); break;
    case Campo::QtdLinhas: c.QtdLinhas = valor.toInt(); break;
    }
}

QHash<QString, int> PerfisPorCNPJ(QString* erro)
{
    QHash<QString, int> r;
    const QString texto = config::Instalacao().PerfilPorCNPJ;
    for (const QString& item : texto.split(u';', Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        if (t.isEmpty()) continue;
        // The last "=" splits the item: in "11.222.333/0001-44=244" it stands at index 18, giving
        // that tax number and 244. An item without one (-1) or starting with it (0) leaves ok
        // false and is refused.
        const qsizetype igual = t.lastIndexOf(u'=');
        bool ok = false;
        const int perfil = igual > 0 ? t.mid(igual + 1).trimmed().toInt(&ok) : 0;
        const QString cnpj = igual > 0 ? t.left(igual).trimmed() : QString();
        // One bad item, a profile of 0 or less included, discards the whole list. An unset key
        // also gives an empty result, so the caller tells the two apart by *erro.
        if (!ok || perfil <= 0 || cnpj.isEmpty()) {
            if (erro)
                *erro = QStringLiteral("A chave PerfilPorCNPJ da seção [Quorel] do arquivo %1 tem um item inválido: "
                                       "\"%2\". Use CNPJ=perfil, separados por \";\".")
                            .arg(config::NomeArquivoIni, t);
            return {};
        }
        // A tax number listed twice keeps the later profile.
        r.insert(cnpj, perfil);
    }
    return r;
}

QString Iniciar(db::Database& banco)
{
    try {
        core::CriarTabelas(banco);
        core::GravarNaCriacao(banco, [&] {
            // The city lists and the fiscal documents need the municipalities:
            // a new database, or one whose table was left empty, gets them now.
            core::PreencherMunicipios(banco);
            db::refreshStatistics(banco, QDate::currentDate());
        });
        QString erro;
        std::optional<Configuracao> c = Ler(banco, &erro);
        if (!c) return erro;
        const QHash<QString, int> perfis = PerfisPorCNPJ(&erro);
        // Ler fills erro only together with nullopt, so any text in it here comes from the profile
        // list.
        if (!erro.isEmpty()) return erro;
        if (!perfis.isEmpty()) {
            // A listed company gets its profile number at every start-up.
            db::sql::Statement qSt = db::sql::exec(banco, QStringLiteral("%1CGC FROM Cad_Empresa ORDER BY Empresa%2")
                                                    .arg(db::sql::limitHead(banco.backend(), 1),
                                                         db::sql::limitTail(banco.backend(), 1)));
            QSqlQuery& q = *qSt;
            // Only the first company by Empresa counts, and its trimmed number must equal a listed
            // one character for character, punctuation included. With no company cgc stays empty
            // and nothing is forced.
            const QString cgc = q.next() ? q.value(0).toString().trimmed() : QString();
            q.finish();
            if (auto it = perfis.constFind(cgc); !cgc.isEmpty() && it != perfis.constEnd()) {
                db::sql::exec(banco, QStringLiteral("UPDATE ECF SET NF = ?"), {*it});
                // Changed along with the row, because c becomes Atual() below and its NF selects
                // the profile.
                c->NF = *it;
            }
        }
        Atual() = *c;
        perfil::Iniciar(c->NF);
        return {};
    } catch (const db::Error& e) {
        // A database failure in any of the steps becomes the message that stops the start-up.
        return e.mensagem();
    }
}

}

namespace core {

void RegistrarInicio()
{
    // The lambda runs with the creation steps, so Database1 is looked up then and not at
    // registration. The name makes a second call replace this step instead of adding another.
    principal::RegistrarPassoCriacao([](principal::JanelaPrincipal&) { return ecf::Iniciar(bd::Bancos().Database1); },
                                     QStringLiteral("ecf"));
    RegistrarJanelaEmpresa();
    RegistrarJanelaPermissoes();
    agenda::RegistrarInicio();
    manutencao::RegistrarRotinas();
    arquivomorto::RegistrarJanela();
    suporte::RegistrarJanelas();
}

}
