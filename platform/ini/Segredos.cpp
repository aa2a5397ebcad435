/*
 * Reads one secret from an ini file and hands it over only when group and others have neither read
 * nor write permission on that file. Each call of Ler checks existence, usability, value and then
 * permissions, in that order.
 */
#include "platform/ini/Segredos.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace segredos {

bool OutrosAcessam(const QString& arquivo)
{
    return QFile::permissions(arquivo)
        & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

QString Ler(const QString& arquivo, const QString& secao, const QString& chave, QString* problema)
{
    if (problema) problema->clear();
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo)) return {};
    const IniFile ini(arquivo);
    if (QString p = ini.Problema(); !p.isEmpty()) {
        if (problema) *problema = p;
        return {};
    }
    QString valor = ini.ReadString(secao, chave, QString());
    // Checked only for a value found: a file with mode 644 but no such key reads as missing, not
    // refused.
    if (!valor.isEmpty() && OutrosAcessam(arquivo)) {
        if (problema)
            *problema = QStringLiteral("O arquivo \"%1\" guarda uma senha (chave %2 da seção [%3]) e outros usuários "
                                       "podem lê-lo ou alterá-lo. Deixe-o acessível só ao seu dono (chmod 600 \"%1\").")
                            .arg(QDir::toNativeSeparators(arquivo), chave, secao);
        return {};
    }
    return valor;
}

}
