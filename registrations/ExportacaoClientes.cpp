#include "registrations/ExportacaoClientes.h"

#include "registrations/ListagensCadastros.h"
#include "core/Configuracao.h"
#include "core/Rotinas.h"
#include "platform/base/Cp1252.h"
#include "platform/base/Currency.h"
#include "platform/db/Sql.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <filesystem>
#include <stdexcept>

namespace registrations {

namespace {

EscolhaPastaExportacao& escolhaPasta()
{
    static EscolhaPastaExportacao f = [](const QString& sugerida) {
        return QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Pasta do arquivo de clientes"), sugerida);
    };
    return f;
}

// Text(n): the first n characters, without blanks around, filled with
// blanks on the right. Line breaks of a stored text become blanks so that a
// record stays one line.
QString textoExp(const QString& valor, int n)
{
    QString t = valor.left(n).trimmed();
    for (QChar& c : t)
        if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    return t.leftJustified(n, QLatin1Char(' '), true);
}

// Digits(n): digits and commas of a filled value.
QString digitosExp(const QString& valor, int n)
{
    return valor.trimmed().isEmpty() ? QString(n, QLatin1Char(' ')) : textoExp(Sonumero(valor.trimmed()), n);
}

QString dataExp(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QString(8, QLatin1Char(' ')); }

QString brancos(int n) { return QString(n, QLatin1Char(' ')); }

// The credit limit with two decimals and the decimal comma, whatever the
// locale, zero-filled on the left to 17.
QString limiteExp(const std::optional<Currency>& v)
{
    const Currency limite = v.value_or(Currency());
    QString t = limite.toPlainString(2);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return AjustaTamanho(Sonumero(t), false, 17, QStringLiteral("0")).left(17);
}

QDate dataDe(const QVariant& v) { return v.isNull() ? QDate() : v.toDate(); }

}

void DefinirEscolhaPastaExportacao(EscolhaPastaExportacao f)
{
    static const EscolhaPastaExportacao padrao = escolhaPasta();
    escolhaPasta() = f ? std::move(f) : padrao;
}

QString RegistroClienteExportado(const ClienteExportado& c)
{
    QString r;
    r.reserve(ComprimentoRegistroCliente);
    r += AjustaTamanho(c.Cliente, false, 11, QStringLiteral(" ")).left(11);   // 1
    r += digitosExp(c.CGC, 14);                                               // 2
    r += textoExp(c.Nome, 60);                                                // 3
    r += textoExp(c.Fantasia, 30);                                            // 4
    // 5: a state registration longer than its 20 columns is cut, so every
    // later field stays where the receiving system reads it.
    r += digitosExp(c.Inscricao, 20);
    r += textoExp(c.Endereco, 50);                                            // 6
    r += brancos(10) + brancos(20);                                           // 7, 8
    r += textoExp(c.Bairro, 60);                                              // 9
    r += textoExp(c.Cidade, 40);                                              // 10
    r += textoExp(c.UF, 2);                                                   // 11
    r += digitosExp(c.CEP, 10);                                               // 12
    r += textoExp(c.EMail, 60);                                               // 13
    r += dataExp(c.Nascimento);                                               // 14
    r += digitosExp(c.Fone, 20);                                              // 15
    r += digitosExp(c.Fax, 20);                                               // 16
    r += brancos(20) + brancos(60);                                           // 17, 18
    r += textoExp(c.Vendedor, 11);                                            // 19
    r += brancos(1);                                                          // 20
    r += dataExp(c.Aniversario);                                              // 21
    r += brancos(1) + brancos(1) + brancos(50) + brancos(10) + brancos(20) + brancos(10) + brancos(40)
         + brancos(2);                                                        // 22-29
    r += textoExp(c.Banco2, 50);                                              // 30
    r += brancos(10) + brancos(20);                                           // 31, 32
    r += textoExp(c.RefPessoal1, 10);                                         // 33
    r += textoExp(c.RefPessoal2, 40);                                         // 34
    r += textoExp(c.AG2, 2);                                                  // 35
    r += brancos(20);                                                         // 36
    r += textoExp(c.RefComercial1, 20);                                       // 37
    r += brancos(50) + brancos(20) + brancos(20) + brancos(20);               // 38-41
    r += (c.Bloqueio == u"T" ? QStringLiteral("1") : QStringLiteral("0")) + brancos(9);   // 42
    r += brancos(30);                                                         // 43
    r += limiteExp(c.Limite);                                                 // 44
    r += textoExp(c.Classificacao, 15);                                       // 45
    r += textoExp(c.Observacoes, 150);                                        // 46
    return r;
}

int EscreverExportacaoClientes(db::Database& banco, const QString& pasta)
{
    const QString destino = QDir(pasta).filePath(NomeExportacaoClientes);
    const QString temporario = destino + QStringLiteral(".tmp");
    QFile::remove(temporario);
    QFile arquivo(temporario);
    // Readable and writable by the user only: every client's personal data.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                                     .arg(QDir::toNativeSeparators(destino), arquivo.errorString())
                                     .toStdString());
    int registros = 0;
    try {
        auto q = db::sql::exec(banco, QStringLiteral(
            "SELECT Cliente, CGC, Nome, Fantasia, Inscricao, Endereco, Bairro, Cidade, UF, CEP, EMail, Nascimento, "
            "Fone, Fax, Vendedor, Aniversario, Banco2, RefPessoal1, RefPessoal2, AG2, RefComercial1, Bloqueio, "
            "Limite, Classificacao, Observacoes FROM Cad_Clientes ORDER BY Cliente"));
        const db::Backend b = banco.backend();
        QByteArray bloco;
        bloco.reserve(1 << 20);
        while (q->next()) {
            const auto t = [&](int i) { return q->value(i).toString(); };
            if (q->value(0).isNull() || q->value(2).isNull() || t(0).isEmpty() || t(2).isEmpty()) continue;
            ClienteExportado c;
            c.Cliente = t(0); c.CGC = t(1); c.Nome = t(2); c.Fantasia = t(3); c.Inscricao = t(4);
            c.Endereco = t(5); c.Bairro = t(6); c.Cidade = t(7); c.UF = t(8); c.CEP = t(9); c.EMail = t(10);
            c.Nascimento = dataDe(db::sql::fromDb(b, db::FieldType::DateTime, q->value(11)));
            c.Fone = t(12); c.Fax = t(13); c.Vendedor = t(14);
            c.Aniversario = dataDe(db::sql::fromDb(b, db::FieldType::DateTime, q->value(15)));
            c.Banco2 = t(16); c.RefPessoal1 = t(17); c.RefPessoal2 = t(18); c.AG2 = t(19); c.RefComercial1 = t(20);
            c.Bloqueio = t(21);
            if (const QVariant l = db::sql::fromDb(b, db::FieldType::Money, q->value(22)); !l.isNull())
                c.Limite = Currency::fromRaw(l.toLongLong());
            c.Classificacao = t(23); c.Observacoes = t(24);
            bloco += cp1252::encode(RegistroClienteExportado(c));
            bloco += "\r\n";
            ++registros;
            if (bloco.size() >= (1 << 20)) {
                if (arquivo.write(bloco) != bloco.size()) throw std::runtime_error("escrita");
                bloco.resize(0);   // keeps its room for the next block
            }
        }
        db::sql::checkFetch(*q);
        if (arquivo.write(bloco) != bloco.size() || !arquivo.flush()) throw std::runtime_error("escrita");
        arquivo.close();
    } catch (const std::runtime_error& e) {
        const QString erro = arquivo.errorString();
        arquivo.close();
        QFile::remove(temporario);
        if (dynamic_cast<const db::Error*>(&e)) throw;
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                     .arg(QDir::toNativeSeparators(destino), erro)
                                     .toStdString());
    } catch (...) {
        arquivo.close();
        QFile::remove(temporario);
        throw;
    }
    std::error_code ec;
    std::filesystem::rename(temporario.toStdString(), destino.toStdString(), ec);
    if (ec) {
        QFile::remove(temporario);
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                     .arg(QDir::toNativeSeparators(destino), QString::fromStdString(ec.message()))
                                     .toStdString());
    }
    return registros;
}

void ModeloLayoutCliente()
{
    const QString pasta = escolhaPasta()(config::PastaTrabalho());
    if (pasta.isEmpty()) return;
    try {
        {
            ui::CursorEspera espera;
            EscreverExportacaoClientes(BancoCadastrosRavavozov(), pasta);
        }
        ui::ShowMessage(QStringLiteral("Processo realizado com sucesso!!"));
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
    } catch (const std::runtime_error& e) {
        ui::ErroPadrao(QString::fromStdString(e.what()));
    }
}

}
