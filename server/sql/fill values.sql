-- The rights, the role that holds all of them and the built-in superuser in it.
-- The superuser's password is set by the service right after this script, as a
-- salted hash of its setting TULPO_Password; until then it matches nothing.
set nocount on;

insert into [:DB_NAME].dbo.rights (code, name) values
    (1, N'Каналы: просмотр'),
    (2, N'Каналы: редактирование программ и расписаний каналов'),
    (3, N'Пользователи: просмотр'),
    (4, N'Пользователи: редактирование'),
    (5, N'Пользователи: редактирование собственной учётной записи'),
    (6, N'Роли: просмотр'),
    (7, N'Роли: редактирование'),
    (8, N'Права ролей: просмотр'),
    (9, N'Программы: просмотр'),
    (10, N'Программы: редактирование'),
    (11, N'Настройки службы: просмотр и изменение'),
    (12, N'Журнал событий: просмотр'),
    (13, N'Каналы: редактирование - запуск и остановка программ'),
    (14, N'Голосовая почта: просмотр и удаление всех сообщений'),
    (15, N'Голосовая почта: просмотр и удаление собственных сообщений'),
    (16, N'Права ролей: редактирование'),
    (17, N'Статистика: просмотр отчёта');

insert into [:DB_NAME].dbo.roles (name) values (N'Все права');

insert into [:DB_NAME].dbo.rolelinkrights (coderole, coderight)
    select r.code, g.code from [:DB_NAME].dbo.roles r, [:DB_NAME].dbo.rights g
    where r.name = N'Все права';

insert into [:DB_NAME].dbo.users
    (login, parole, fam, im, ot, notice, "active", rolecode, maxlength, mailno, mailpassword)
    select N'TULPO', N'', N'', N'', N'', N'', 'true', code, '1899-12-30T00:01:00', null, N''
    from [:DB_NAME].dbo.roles where name = N'Все права';
